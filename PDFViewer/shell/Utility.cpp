/*
 * Small shared helpers: a colour from a hex string, the look of the file-name label, a readable
 * file size, and a one-time reset of slide-show settings that a stored flag guards.
 */
#include "shell/Utility.h"

#include "foundation/SettingsStore.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

QColor Utility::getColor(const QString& hex) {
    return ui::Color::fromHex(hex);
}

void Utility::formatTheFileNameLabel(QLabel* label) {
    if (!label)
        return;
    label->setAutoFillBackground(false);
    const QFont font = ui::Font::named(QStringLiteral("Helvetica-Bold"), 18);
    // A ui::Label gets one line that shrinks to fit down to size 14; a plain QLabel only gets a
    // style sheet and the font.
    if (auto* l = qobject_cast<ui::Label*>(label)) {
        l->setNumberOfLines(1);
        l->setAdjustsFontSizeToFitWidth(true, 14);
        l->setTextColor(getColor(QStringLiteral("3f444b")));
        l->setTextFont(font);
        return;
    }
    label->setStyleSheet(QStringLiteral("background: transparent; color: #3f444b;"));
    label->setFont(font);
}

QString Utility::fileSize(double bytes) {
    // 1048576 is 1024 × 1024. For example, 1572864 bytes gives "Size:1.5 MB" and 512000 bytes
    // gives "Size:500 KB".
    if (bytes >= 1048576.0)
        return QString::asprintf("Size:%0.1f MB", bytes / 1048576.0);
    return QString::asprintf("Size:%0.0f KB", bytes / 1024.0);
}

void Utility::setTheUpdatedUsersValue() {
    auto& s = fnd::SettingsStore::standard();
    // Once the flag is stored, later calls return at once, so the defaults below are written only
    // while it is unset.
    if (s.boolForKey(QStringLiteral("NewUpadate3.2")))
        return;
    s.setBool(QStringLiteral("Repeat"), false);
    s.setBool(QStringLiteral("shuffle"), false);
    s.setBool(QStringLiteral("NewUpadate3.2"), true);
    s.setString(QStringLiteral("slideshowTime"), QStringLiteral("3 Seconds"));
    s.setString(QStringLiteral("Transition"), QStringLiteral("rippleEffect"));
    s.synchronize();
}
