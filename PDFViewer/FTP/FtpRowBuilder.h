#pragma once
#include "ftp/FtpEntry.h"

#include <QString>

class MTAppDelegate;
class QWidget;
namespace ui {
class TableView;
class TableViewCell;
} // namespace ui

// The rows and section headers of an FTP folder listing (section 0 folders, section 1
// files), as the FTP browsers show them.
class FtpRowBuilder {
  public:
    static constexpr int kRowHeight = 62;
    static constexpr int kHeaderHeight = 23;

    // `app` may be null (rows then carry no dates and only the fallback icon).
    explicit FtpRowBuilder(MTAppDelegate* app) : m_app(app) {}

    // A reusable "Cell" of the table, or a new one.
    static ui::TableViewCell* dequeueCell(ui::TableView& table);
    // Fills an emptied cell: icon, separator, name, date and, for files, the size.
    void buildRow(ui::TableViewCell* cell, const ftp::FtpEntry& entry, int width) const;
    // The separator image with the section's count; an empty view for an empty section.
    QWidget* headerView(int section, int rows, int width) const;

    // "Size:%@" text of an entry: "?" without a size.
    static QString sizeText(const ftp::FtpEntry& entry);
    // "1 byte", "%llu bytes", then KB, MB and GB.
    static QString stringForFileSize(quint64 size);
    // The number with its unit, whole when its fraction is below 0.1 or above 0.9.
    static QString stringForNumberAsUnits(double number, const QString& units);

  private:
    MTAppDelegate* m_app;
};
