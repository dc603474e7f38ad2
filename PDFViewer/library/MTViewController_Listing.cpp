/*
 * Reads the current folder into folder rows and file rows, sorts them by the stored sort setting
 * with pinned folders kept on top, and feeds the table view: section 0 shows folders, every other
 * section shows files. A fresh read always ends in SortTheFilesAndFolder, which also reloads the
 * table and hides the sort panel. Headers and cells are built by a FileRowBuilder made anew for
 * each call.
 */
#include "common/Names.h"
#include "common/ReservedFolders.h"
#include "library/MTViewController.h"
#include "shared/FileRowBuilder.h"
#include "shared/FolderListing.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "ui/TableViewCell.h"

using fnd::FileOps;
using fnd::Paths;

void MTViewController::getAlltheFilesAndFolderFromDirectory() {
    hideSwipeViewAtOnce();
    FolderListing listing = FolderListing::read(currentPath);
    arrDictFolder = std::move(listing.folders);
    arrDictFiles = std::move(listing.files);
    // An unset setting reads as 0, which SortTheFilesAndFolder turns into ByName.
    SortTheFilesAndFolder(int(fnd::SettingsStore::standard().integerForKey(Setting::Sorting)));
}

void MTViewController::SortTheFilesAndFolder(int tag) {
    // Tag 0 means no choice yet and maps to sorting by name.
    if (tag == 0)
        tag = FolderListing::ByName;
    auto& settings = fnd::SettingsStore::standard();
    // Written only when it differs or is missing, so the stored tag always matches the applied
    // one.
    if (settings.integerForKey(Setting::Sorting) != tag || !settings.contains(Setting::Sorting))
        settings.setInteger(Setting::Sorting, tag);
    // A tag with no sort key leaves rows in read order, but the table is still reloaded.
    if (const auto key = FolderListing::sortKey(tag))
        excludeSortingFolders(key->key, key->ascending);
    if (tableViewFilesndFolder)
        tableViewFilesndFolder->reloadData();
    if (sortContanierView)
        sortContanierView->hide();
}

void MTViewController::excludeSortingFolders(const QString& key, bool ascending) {
    // Pinned folders are taken out before sorting and put back at the front in the order taken:
    // pinned [A, B] with sorted [c, d] gives [A, B, c, d].
    const QList<FileEntry> pinned = excludeiCloudAndPrivateFolderFromSorting();
    FolderListing::sortEntries(arrDictFolder, key, ascending);
    FolderListing::sortEntries(arrDictFiles, key, ascending);
    for (qsizetype i = 0; i < pinned.size(); ++i)
        arrDictFolder.insert(i, pinned[i]);
}

QList<FileEntry> MTViewController::excludeiCloudAndPrivateFolderFromSorting() {
    return FolderListing::takePinned(currentPath, arrDictFolder);
}

// Any section other than 0 counts files.
int MTViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return int(section == 0 ? arrDictFolder.size() : arrDictFiles.size());
}

double MTViewController::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    // An empty section gets a zero-height header, so its header disappears.
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : kHeaderHeight;
}

namespace {
FileRowBuilder rowBuilder(MTViewController& list) {
    // The private-lock tap captures the list by reference, so the builder must not outlive the
    // list.
    FileRowBuilder builder(FileRowBuilder::Look::MainList, list.folderPath(), list.app(), list.portrait());
    builder.onPrivateLockTapped = [&list] { list.privatePasswordEditing(); };
    return builder;
}
} // namespace

QString MTViewController::headerImageName(int section, int width) const {
    return FileRowBuilder::headerImageName(section, width);
}

QWidget* MTViewController::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return rowBuilder(*this).headerView(section, tableViewNumberOfRowsInSection(table, section),
                                        table->width());
}

ui::TableViewCell* MTViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                    const ui::IndexPath& ip) {
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(*table);
    const int width = table->width();
    if (ip.section == 0)
        buildFolderRow(cell, arrDictFolder.at(ip.row), width);
    else
        buildFileRow(cell, arrDictFiles.at(ip.row), width);
    return cell;
}

void MTViewController::buildFolderRow(ui::TableViewCell* cell, const FileEntry& entry, int width) {
    rowBuilder(*this).buildRow(cell, entry, true, width);
}

void MTViewController::buildFileRow(ui::TableViewCell* cell, const FileEntry& entry, int width) {
    rowBuilder(*this).buildRow(cell, entry, false, width);
}

bool MTViewController::tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    // File rows are always editable; folder rows only when they are not a special folder.
    if (ip.section != 0)
        return true;
    const QString path = FileOps::appendingPathComponent(currentPath, arrDictFolder.at(ip.row).filename);
    return !ReservedFolders::isSpecialFolder(path);
}
