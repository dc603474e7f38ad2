#include "FTP/FtpRowBuilder.h"

#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "shared/FileRowBuilder.h"
#include "shell/MTAppDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RightMarginKeeper.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace {

QString family() {
    return fnd::Device::isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone");
}

// The size column: further right on a landscape phone, pulled in on a portrait phone so
// the size stays clear of the disclosure mark.
int sizeColumn(int width) {
    return width == 480 ? 300 : std::min(230, width - 118);
}

} // namespace

ui::TableViewCell* FtpRowBuilder::dequeueCell(ui::TableView& table) {
    return FileRowBuilder::dequeueCell(table);
}

QWidget* FtpRowBuilder::headerView(int section, int rows, int width) const {
    return FileRowBuilder(FileRowBuilder::Look::MainList, QString(), m_app).headerView(section, rows, width);
}

void FtpRowBuilder::buildRow(ui::TableViewCell* cell, const ftp::FtpEntry& entry, int width) const {
    QWidget* content = cell->contentView();
    const bool file = entry.isFile();

    ui::Image icon;
    if (file) {
        const QString ext = fnd::FileOps::pathExtension(entry.kCFFTPResourceName).toLower();
        if (m_app)
            icon = m_app->getTheImage(ext.isEmpty() ? QString() : ext);
        if (icon.isNone())
            icon = ui::Image::named(QStringLiteral("btnotherfile-ipad.png"));
    } else {
        icon = ui::Image::named(QStringLiteral("iconfolder-iphone.png"));
    }
    auto* iconView = new ui::ImageView(icon, content);
    iconView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    if (file)
        iconView->setGeometry(10, 10, 40, 40);
    else
        iconView->setGeometry(10, 17, 32, 25);

    auto* separator =
        new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-%1.png").arg(family())), content);
    separator->setGeometry(0, 60, width, 2);

    FileRowBuilder::nameLabel(entry.kCFFTPResourceName, content, QRect(60, 9, width - 70, 30));
    auto* date =
        new ui::Label(m_app ? m_app->getTheFormatDate(entry.kCFFTPResourceModDate) : QString(), content);
    date->setGeometry(60, 32, 200, 30);
    if (m_app)
        m_app->formatDetailFileName(date);
    if (file) {
        auto* size = new ui::Label(QStringLiteral("Size:%1").arg(sizeText(entry)), content);
        if (m_app)
            m_app->formatDetailFileName(size);
        // Never over the date, which a narrow phone row leaves little room beside.
        const int afterDate = date->x() + date->fontMetrics().horizontalAdvance(date->text()) + 12;
        size->setGeometry(std::max(sizeColumn(width), afterDate), 32, 200, 30);
        // A narrow row (a portrait phone in edit mode) shrinks the size text rather than cut it.
        size->setAdjustsFontSizeToFitWidth(true, 8);
        new ui::RightMarginKeeper(size, 4, 200);
    }
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
}

QString FtpRowBuilder::sizeText(const ftp::FtpEntry& entry) {
    return entry.kCFFTPResourceSize ? stringForFileSize(*entry.kCFFTPResourceSize) : QStringLiteral("?");
}

QString FtpRowBuilder::stringForFileSize(quint64 size) {
    constexpr double kKB = 1024.0, kMB = 1024.0 * 1024.0, kGB = 1024.0 * 1024.0 * 1024.0;
    const double bytes = double(size);
    if (size == 1)
        return QStringLiteral("1 byte");
    if (size < 1024)
        return QStringLiteral("%1 bytes").arg(size);
    if (bytes < 0.1 * kMB)
        return stringForNumberAsUnits(bytes / kKB, QStringLiteral("KB"));
    if (bytes < 0.1 * kGB)
        return stringForNumberAsUnits(bytes / kMB, QStringLiteral("MB"));
    return stringForNumberAsUnits(bytes / kGB, QStringLiteral("GB"));
}

QString FtpRowBuilder::stringForNumberAsUnits(double number, const QString& units) {
    const double fraction = number - std::floor(number);
    if (fraction < 0.1 || fraction > 0.9)
        return QStringLiteral("%1 %2").arg(QString::number(std::round(number), 'f', 0), units);
    return QStringLiteral("%1 %2").arg(QString::number(number, 'f', 1), units);
}
