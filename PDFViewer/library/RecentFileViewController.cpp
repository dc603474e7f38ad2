/*
 * Shows the delegate's arrRecentFile as one table section, using PathListScreen's rows and opener.
 * Stored entries are re-rooted each time they are used, so the table, the open list and the image
 * viewer all see current paths. Without an appDelegate the list is empty. Clearing empties the
 * array, reloads the table and then has the delegate synchronise it.
 */
#include "library/RecentFileViewController.h"

#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "shared/FileRowBuilder.h"
#include "shared/RecentPath.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"

namespace {
// Entries open by their exact extension and keep their place in the list; the viewers never
// page into the private folder while it is locked.
constexpr DocumentOpener::Rules kRecentRules{.recordsRecent = false,
                                             .imagesInViewer = true,
                                             .lowerCasesExtension = false,
                                             .guardsPrivateFolder = true,
                                             .checksExistence = true};
} // namespace

RecentFileViewController::RecentFileViewController(QObject* parent) : PathListScreen(parent) {}

RecentFileViewController::~RecentFileViewController() = default;

void RecentFileViewController::viewDidLoad() {
    PathListScreen::viewDidLoad();
    // tblRecentFile only aliases the table made by PathListScreen::viewDidLoad, so it must be set
    // after that call.
    tblRecentFile = table();
    setTitle(fnd::Localized::string(QStringLiteral("Recent_bartitle")));
    tblRecentFile->reloadData();
    auto* clear = new ui::BarButtonItem(fnd::Localized::string(QStringLiteral("Recent_btnClear")),
                                        ui::BarButtonItem::Style::Plain, this);
    clear->onTap = [this](ui::BarButtonItem*) { clearAllData(); };
    navigationItem().setRightBarButtonItem(clear);
}

void RecentFileViewController::viewWillAppear(bool) {
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->setToolbarHidden(true);
    }
    // Coming back resets the bar-hidden flag and takes away any password box left by an earlier
    // open.
    isNavController = false;
    popView();
    // A viewer may have deleted or renamed what an entry names.
    tblRecentFile->reloadData();
}

int RecentFileViewController::entryCount() const {
    return appDelegate ? int(appDelegate->arrRecentFile.size()) : 0;
}

QStringList RecentFileViewController::rerootedEntries() const {
    QStringList paths;
    if (appDelegate)
        for (const QString& stored : appDelegate->arrRecentFile)
            paths << RecentPath::reroot(stored);
    return paths;
}

void RecentFileViewController::clearAllData() {
    if (!appDelegate)
        return;
    appDelegate->arrRecentFile.clear();
    tblRecentFile->reloadData();
    appDelegate->synchronizeArray();
}

// --- Table ---

int RecentFileViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return entryCount();
}

double RecentFileViewController::tableViewHeightForHeaderInSection(ui::TableView*, int) {
    // An empty list shows no header at all.
    return entryCount() == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* RecentFileViewController::tableViewViewForHeaderInSection(ui::TableView* table, int) {
    const FileRowBuilder rows(FileRowBuilder::Look::PathList, fnd::Paths::documents(), appDelegate);
    // The recent list wears the files' separator and its count.
    return rows.headerView(1, entryCount(), table->width());
}

ui::TableViewCell* RecentFileViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                            const ui::IndexPath& indexPath) {
    // value() gives an empty entry, instead of failing, for a row the array no longer has.
    const QString stored = appDelegate ? appDelegate->arrRecentFile.value(indexPath.row) : QString();
    // The cell receives the re-rooted path to open, and shownName to show when that path names no
    // file.
    return pathCell(*table, RecentPath::reroot(stored), RecentPath::shownName(stored));
}

void RecentFileViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // Rows outside the current entries are ignored. The opener receives the whole re-rooted list
    // together with the tapped row.
    if (indexPath.row >= 0 && indexPath.row < entryCount())
        openPath(rerootedEntries(), indexPath.row, kRecentRules);
}

void RecentFileViewController::openTheCustomImageView(const QString& path) {
    const QStringList entries = rerootedEntries();
    // indexOf gives -1 when path is not among the re-rooted entries. The viewer is also told
    // whether the private folder is locked.
    documentOpener().openImageViewer(entries, int(entries.indexOf(path)),
                                     appDelegate && appDelegate->isFolderLocked);
}

// --- Rotation ---

bool RecentFileViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Each rotation reloads the table so the header, built from the table's width, is made again.
    // isViewLoaded keeps the code from touching a table that does not exist yet.
    if (isViewLoaded())
        tblRecentFile->reloadData();
    return true;
}

void RecentFileViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    if (isViewLoaded())
        tblRecentFile->reloadData();
}
