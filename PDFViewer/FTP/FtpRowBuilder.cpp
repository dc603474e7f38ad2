/*
 * Builds the cells of an FTP folder listing: an icon chosen by file extension or a folder image, a
 * separator, the name, the modification date and, for files, the size. A DetailLine object watches
 * each file row's content view and lays out the date and size again whenever the width changes, so
 * the size stays readable on narrow rows. Size text comes from stringForFileSize, which picks
 * bytes, KB, MB or GB and rounds through stringForNumberAsUnits. Headers and cell reuse come from
 * FileRowBuilder.
 */
#include "FTP/FtpRowBuilder.h"

#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "shared/FileRowBuilder.h"
#include "shell/MTAppDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

QString family() {
    // Image names carry this suffix to pick the pad or phone variant.
    return fnd::Device::isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone");
}

// The size column: further right on a landscape phone, pulled in on a portrait phone so
// the size stays clear of the disclosure mark.
int sizeColumn(int width) {
    // Examples: width 480 gives 300, 320 gives min(230, 202) = 202, and 768 gives 230.
    return width == 480 ? 300 : std::min(230, width - 118);
}

// Lays out a file row's date and size as the row's content changes width. The size keeps
// its column while it fits; on a narrow row it moves left and shrinks, and the date gives
// way before the size is ever cut.
class DetailLine : public QObject {
  public:
    // kLeft is the x where the date starts, as in buildRow; kSmallest is the smallest font pixel
    // size either label may shrink to.
    static constexpr int kLeft = 60, kGap = 12, kMargin = 4, kSmallest = 9;

    DetailLine(ui::Label* date, ui::Label* size, int rowWidth)
        : QObject(size), m_date(date), m_size(size), m_column(sizeColumn(rowWidth)) {
        date->setAdjustsFontSizeToFitWidth(true, kSmallest);
        size->setAdjustsFontSizeToFitWidth(true, kSmallest);
        // Filters the content view, so each resize of the row triggers a new layout.
        size->parentWidget()->installEventFilter(this);
        // Before the content view has a width, the row width passed in is used.
        layout(size->parentWidget()->width() > 0 ? size->parentWidget()->width() : rowWidth);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            layout(static_cast<QWidget*>(watched)->width());
        // Returns false so the resize still reaches the content view.
        return false;
    }

  private:
    static int textWidth(const ui::Label* label, int pixelSize) {
        QFont font = label->font();
        // A pixel size of 0 measures in the label's current font.
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        // Two extra pixels are added to the text's advance as a margin.
        return QFontMetrics(font).horizontalAdvance(label->text()) + 2;
    }

    void layout(int width) {
        const int right = width - kMargin;
        const int dateWidth = textWidth(m_date, 0);
        const int sizeWidth = textWidth(m_size, 0);
        // Example with right = 316, a 100-pixel date, an 80-pixel size and column 202: x =
        // max(202, 172) = 202, and 202 + 80 fits, so the size keeps its column.
        int x = std::max(m_column, kLeft + dateWidth + kGap);
        if (x + sizeWidth > right)
            x = std::max(kLeft + dateWidth + kGap, right - sizeWidth);
        // Too little room beside the whole date: the size takes what it needs at its smallest.
        x = std::min(x, right - std::min(sizeWidth, textWidth(m_size, kSmallest)));
        // The size runs to the right margin; a negative width is clamped to 0.
        m_size->setGeometry(x, m_size->y(), std::max(0, right - x), m_size->height());
        // The date ends half a gap before the size and is never wider than 200.
        m_date->setGeometry(kLeft, m_date->y(), std::min(200, x - kGap / 2 - kLeft), m_date->height());
    }

    ui::Label* m_date;
    ui::Label* m_size;
    int m_column;
};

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
        // Without an app delegate every file gets the generic icon.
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
    // The separator sits at y 60, the bottom of the 62-pixel row.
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
        // Placed at the column first; DetailLine then moves it as the row's width requires.
        size->setGeometry(sizeColumn(width), 32, 200, 30);
        new DetailLine(date, size, width);
    }
    // Every row, file or folder, shows the disclosure mark.
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
}

QString FtpRowBuilder::sizeText(const ftp::FtpEntry& entry) {
    // An entry without a size shows "?".
    return entry.kCFFTPResourceSize ? stringForFileSize(*entry.kCFFTPResourceSize) : QStringLiteral("?");
}

QString FtpRowBuilder::stringForFileSize(quint64 size) {
    constexpr double kKB = 1024.0, kMB = 1024.0 * 1024.0, kGB = 1024.0 * 1024.0 * 1024.0;
    const double bytes = double(size);
    // Examples: 0 gives "0 bytes", 1 gives "1 byte" and 1023 gives "1023 bytes".
    if (size == 1)
        return QStringLiteral("1 byte");
    if (size < 1024)
        return QStringLiteral("%1 bytes").arg(size);
    // KB is used below 0.1 MB (104857.6 bytes): 1536 bytes gives "1.5 KB" and 100000 bytes gives
    // "97.7 KB".
    if (bytes < 0.1 * kMB)
        return stringForNumberAsUnits(bytes / kKB, QStringLiteral("KB"));
    // Example: 200000 bytes is about 0.19 MB and gives "0.2 MB".
    if (bytes < 0.1 * kGB)
        return stringForNumberAsUnits(bytes / kMB, QStringLiteral("MB"));
    // Anything from 0.1 GB up is given in GB.
    return stringForNumberAsUnits(bytes / kGB, QStringLiteral("GB"));
}

QString FtpRowBuilder::stringForNumberAsUnits(double number, const QString& units) {
    const double fraction = number - std::floor(number);
    // Near-whole values are rounded: 2.95 gives "3" and 2.05 gives "2", while 2.5 keeps one
    // decimal.
    if (fraction < 0.1 || fraction > 0.9)
        return QStringLiteral("%1 %2").arg(QString::number(std::round(number), 'f', 0), units);
    return QStringLiteral("%1 %2").arg(QString::number(number, 'f', 1), units);
}
