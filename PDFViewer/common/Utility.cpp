/*
 * Small shared helpers: a colour from hex, the file-name label style, a size string, and a
 * one-time write of slide-show defaults to the settings store.
 */
#include "common/Utility.h"

#include "common/Names.h"
#include "common/ThemePalette.h"
#include "foundation/SettingsStore.h"
#include "ui/Color.h"
#include "ui/Label.h"

QColor Utility::getColor(const QString& hex) {
    return ui::Color::fromHex(hex);
}

void Utility::formatTheFileNameLabel(QLabel* label) {
    if (!label)
        return;
    label->setAutoFillBackground(false);
    const QFont font = ThemePalette::fileNameFont();
    // A ui::Label takes the style through its own setters, shrinking text to fit down to size 14.
    // Any other QLabel gets the palette's style sheet and font instead.
    if (auto* l = qobject_cast<ui::Label*>(label)) {
        l->setNumberOfLines(1);
        l->setAdjustsFontSizeToFitWidth(true, 14);
        l->setTextColor(ThemePalette::fileNameText());
        l->setTextFont(font);
        return;
    }
    label->setStyleSheet(ThemePalette::fileNameLabelStyleSheet());
    label->setFont(font);
}

QString Utility::fileSize(double bytes) {
    // Example: 1572864 bytes gives "Size:1.5 MB", and 512000 bytes gives "Size:500 KB".
    if (bytes >= 1048576.0)
        return QString::asprintf("Size:%0.1f MB", bytes / 1048576.0);
    return QString::asprintf("Size:%0.0f KB", bytes / 1024.0);
}

void Utility::setTheUpdatedUsersValue() {
    auto& s = fnd::SettingsStore::standard();
    // NewUpadate3_2 marks the defaults as written, so later calls change nothing, even after the
    // user has altered these settings.
    if (s.boolForKey(Setting::NewUpadate3_2))
        return;
    s.setBool(Setting::Repeat, false);
    s.setBool(Setting::shuffle, false);
    s.setBool(Setting::NewUpadate3_2, true);
    s.setString(Setting::slideshowTime, QStringLiteral("3 Seconds"));
    s.setString(Setting::Transition, QStringLiteral("rippleEffect"));
    s.synchronize();
}
