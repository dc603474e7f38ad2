/*
 * Implements the table, title and busy panel shared by the FTP folder screens. Subclasses create
 * the table through makeTable, then feed listing batches to showEntries. showEntries splits the
 * entries into the folder list (section 0) and the file list (section 1), then reloads. The data
 * source methods read those two lists through entryAt and hand each row and header to
 * FtpRowBuilder, laid out at the viewport's current width.
 */
#include "FTP/FtpFolderScreen.h"

#include "FTP/FtpRowBuilder.h"
#include "FTP/FtpServerSettings.h"
#include "common/Names.h"
#include "common/NoticeAlert.h"
#include "foundation/SettingsStore.h"
#include "ftp/NetworkManager.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "widgets/ActivityPanel.h"

namespace {

// The folder name of an address text: doubled slashes collapsed, a trailing "/" ignored.
QString lastFolderName(QString text) {
    // Repeated until none remain: one replace pass turns "///" into "//", because matches do not
    // overlap.
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // Example: "host//docs/pdf/" becomes "host/docs/pdf/", then "host/docs/pdf", giving "pdf".
    // Text with no slash is returned whole, since lastIndexOf gives -1.
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QUrl FtpFolderScreen::folderAddress() const {
    // An address set for a sub-folder takes precedence; otherwise the network manager builds one
    // from strUrl.
    if (m_address.isValid() && !m_address.isEmpty())
        return m_address;
    return ftp::NetworkManager::sharedInstance().smartURLForString(strUrl);
}

void FtpFolderScreen::showIndicator(const QString& title) {
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), title);
}

void FtpFolderScreen::showListingFailure(const QString& reason) {
    showAlert(QStringLiteral("The server did not answer"), reason);
}

void FtpFolderScreen::showAlert(const QString& title, const QString& message) {
    NoticeAlert::show(title, message);
}

void FtpFolderScreen::hideIndicator() {
    m_busy.release();
}

ui::TableView* FtpFolderScreen::makeTable(QWidget* parent) {
    tableView = new ui::TableView(ui::TableView::Style::Plain, parent);
    tableView->setRowHeight(FtpRowBuilder::kRowHeight);
    tableView->setSectionHeaderHeight(FtpRowBuilder::kHeaderHeight);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    return tableView;
}

void FtpFolderScreen::showTitle() {
    host = FtpServerSettings::displayName();
    // The top folder is recognised by its text equalling the stored host and shows the display
    // name; any deeper folder shows its last path component.
    setTitle(strUrl == FtpServerSettings::host() ? host : lastFolderName(strUrl));
}

void FtpFolderScreen::showEntries(const QList<ftp::FtpEntry>& entries, bool firstBatch) {
    // A listing's first batch clears both lists; later batches append in the order the server sent
    // them.
    if (firstBatch) {
        arrDictFolder.clear();
        arrDictFiles.clear();
    }
    for (const ftp::FtpEntry& entry : entries) {
        // Names starting with a dot, including "." and "..", are never shown.
        if (entry.kCFFTPResourceName.startsWith(QLatin1Char('.')))
            continue;
        (entry.isFile() ? arrDictFiles : arrDictFolder).append(entry);
    }
    tableView->reloadData();
}

bool FtpFolderScreen::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Rotation is allowed only while the ORIENTATION setting is off.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void FtpFolderScreen::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    // Rows are built for the viewport width, so they are rebuilt for the new orientation.
    if (tableView)
        tableView->reloadData();
}

// --- Table ---

int FtpFolderScreen::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    // Any section other than 0 counts the files.
    return int(section == 0 ? arrDictFolder.size() : arrDictFiles.size());
}

const ftp::FtpEntry* FtpFolderScreen::entryAt(const ui::IndexPath& ip) const {
    const QList<ftp::FtpEntry>& entries = ip.section == 0 ? arrDictFolder : arrDictFiles;
    // An out-of-range section or row returns null rather than indexing past the list.
    if (ip.section < 0 || ip.section > 1 || ip.row < 0 || ip.row >= entries.size())
        return nullptr;
    return &entries[ip.row];
}

ui::TableViewCell* FtpFolderScreen::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                   const ui::IndexPath& ip) {
    ui::TableViewCell* cell = FtpRowBuilder::dequeueCell(*table);
    // In edit mode the selection circle takes the row's left end.
    const int width = table->viewport()->width() - (table->isEditing() ? ui::TableViewCell::kEditGutter : 0);
    // A path with no entry returns the dequeued cell without building a row in it.
    if (const ftp::FtpEntry* entry = entryAt(ip))
        FtpRowBuilder(appDelegate).buildRow(cell, *entry, width);
    return cell;
}

double FtpFolderScreen::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) {
    return FtpRowBuilder::kRowHeight;
}

double FtpFolderScreen::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    // An empty section gets zero header height, so it takes no space.
    return tableViewNumberOfRowsInSection(table, section) > 0 ? FtpRowBuilder::kHeaderHeight : 0;
}

QWidget* FtpFolderScreen::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FtpRowBuilder(appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->viewport()->width());
}
