#pragma once
#include "shared/FileEntry.h"
#include "ui/Image.h"

#include <QString>
#include <functional>

class MTAppDelegate;
class QRect;
class QWidget;
class QRect;
namespace ui {
class Label;
class TableView;
class TableViewCell;
} // namespace ui

// Builds the rows and section headers of a folder listing, for the main list and for the
// destination picker, and the rows of path lists (search results, recent files); they share
// the row format and differ only in a few details.
class FileRowBuilder {
  public:
    enum class Look { MainList, Picker, PathList };
    static constexpr int kRowHeight = 62;
    static constexpr int kHeaderHeight = 23;

    // `folder` is the folder listed; `app` may be null (rows then carry no dates or icons).
    FileRowBuilder(Look look, const QString& folder, MTAppDelegate* app, bool portrait = true);

    // A reusable "Cell" of the table, or a new one.
    static ui::TableViewCell* dequeueCell(ui::TableView& table);
    // Empties nothing: the table hands out cells already emptied for reuse.
    void buildRow(ui::TableViewCell* cell, const FileEntry& entry, bool isFolder, int width) const;
    void buildFolderRow(ui::TableViewCell* cell, const FileEntry& entry, int width) const;
    void buildFileRow(ui::TableViewCell* cell, const FileEntry& entry, int width) const;
    // A path list's row for a full path: the name as the lists show it, the date and size
    // (none and 0 KB for a file that is gone).
    FileEntry entryForPath(const QString& path) const;

    // The header of a section: an empty view for a section without rows, else the
    // separator image (and, in the main list, the row count).
    QWidget* headerView(int section, int rows, int width) const;
    static QString headerImageName(int section, int width);
    // The name label of a row: one line, elided in the middle so the extension stays in
    // view, kept inside the row's content as it narrows.
    static ui::Label* nameLabel(const QString& text, QWidget* content, const QRect& frame);
    // Where the size (or count) column of a row starts for a table this wide.
    static int detailColumn(int width);

    // A cloud browser's row: the folder icon or the file type's, the name, a date line and
    // a detail (size or count) column. `app` may be null (no styles, no file icons).
    struct CloudRow {
        QString name;
        QString date;
        QString detail;
        bool isFolder = false;
        bool disclosure = false; // a folder row's disclosure mark
    };
    static void buildCloudRow(ui::TableViewCell* cell, const CloudRow& row, int width, MTAppDelegate* app);

    // The main list's lock button on the private folder's row; the picker's badge has no action.
    std::function<void()> onPrivateLockTapped;

  private:
    // The icon of a file's row by its extension, or the icon of other files.
    static ui::Image fileIcon(const QString& name, MTAppDelegate* app);
    Look m_look;
    QString m_folder;
    MTAppDelegate* m_app;
    bool m_portrait;
};
