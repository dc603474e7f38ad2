/*
 * Builds one folder screen of the FTP browser: a table above a toolbar, fed by the listing reader
 * `m_reader` and driven by table, alert and pull-to-refresh callbacks. The constructor routes the
 * reader's two hooks to addListEntries and receiveDidStopWithStatus. viewDidLoad schedules the
 * first listing. startReceive then waits for the credential store before the reader connects.
 * `m_listingRequest` is shared with viewWillDisappear and the transfer code: raising it drops any
 * credential answer still pending. `networkOperation` and `isDownloadingFile` decide whether
 * incoming batches redraw the rows, and edit-mode picks collect in `arrTemp` for the toolbar's
 * transfers.
 */
#include "FTP/ListController.h"

#include "FTP/FtpRowBuilder.h"
#include "FTP/FtpServerSettings.h"
#include "common/LocalizedKey.h"
#include "common/ThemePalette.h"
#include "foundation/Clock.h"
#include "foundation/Localized.h"
#include "foundation/RunLoop.h"
#include "ftp/NetworkManager.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/ResizingView.h"
#include "ui/Toolbar.h"

namespace {
// Each kind of delayed call has its own tag, so cancel() can drop a waiting listing start
// (kListingTag) and leave the pull's fold-back (kRefreshTag) due, or the reverse.
const QString kListingTag = QStringLiteral("listing");
const QString kRefreshTag = QStringLiteral("refresh");

// The alert has no delegate, so dismissing it reaches no handler here.
void showPlainAlert(const QString& message) {
    auto* alert = new ui::AlertView(QString(), message, nullptr, QStringLiteral("Ok"), {});
    alert->show();
}

} // namespace

// Both hooks capture this; the destructor clears them before the members, the reader among them,
// are destroyed.
ListController::ListController(QObject* parent) : FtpFolderScreen(parent) {
    m_reader.addListEntries = [this](const QList<ftp::FtpEntry>& entries) { addListEntries(entries); };
    m_reader.receiveDidStopWithStatus = [this](const QString& status) { receiveDidStopWithStatus(status); };
}

ListController::~ListController() {
    m_reader.addListEntries = nullptr;
    m_reader.receiveDidStopWithStatus = nullptr;
}

// --- View and lifecycle ---

void ListController::loadView() {
    // The view's onResize calls layout(), so the table and toolbar follow every size change.
    auto* view = new ui::ResizingView;
    view->setAutoFillBackground(true);
    // Multiple selection in edit mode lets several rows be picked at once; each pick is added to
    // arrTemp in tableViewDidSelectRowAtIndexPath.
    makeTable(view)->setAllowsMultipleSelectionDuringEditing(true);

    toolbar = new ui::Toolbar(view);
    // Makes a plain image button owned by this screen; its tap handler ignores the button argument
    // and only runs the given action.
    const auto item = [this](const char* image, const QString& name, std::function<void()> action) {
        auto* b = new ui::BarButtonItem(ui::Image::named(QLatin1String(image)),
                                        ui::BarButtonItem::Style::Plain, this);
        b->setObjectName(name);
        b->onTap = [action = std::move(action)](ui::BarButtonItem*) { action(); };
        return b;
    };
    // Flexible spaces go between the four buttons so they spread across the bar.
    const auto flex = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    btnSelectAll =
        item("editbar-selectall.png", QStringLiteral("selectAll"), [this] { btnSelectAllClicked(); });
    btnDownload = item("toolbar-download.png", QStringLiteral("download"), [this] { btnDownloadClicked(); });
    btnRemove = item("editbar-delete.png", QStringLiteral("remove"), [this] { btnDeleteClicked(); });
    btnAddFolder =
        item("toolbar-newfolder.png", QStringLiteral("newFolder"), [this] { btnAddNewFolderClicked(); });
    toolbar->setItems({btnSelectAll.data(), flex(), btnDownload.data(), flex(), btnRemove.data(), flex(),
                       btnAddFolder.data()});

    view->onResize = [this] { layout(); };
    setView(view);
}

// The toolbar keeps its fixed height at the bottom and the table takes the rest: for a view of
// height H, the table is H − kHeight tall and the toolbar starts at y = H − kHeight.
void ListController::layout() {
    QWidget* v = view();
    const int oldWidth = tableView->width();
    tableView->setGeometry(0, 0, v->width(), v->height() - ui::Toolbar::kHeight);
    toolbar->setGeometry(0, v->height() - ui::Toolbar::kHeight, v->width(), ui::Toolbar::kHeight);
    // Rows and headers are laid out for the table's width.
    if (tableView->width() != oldWidth)
        tableView->reloadData();
}

// Starts with all three entry lists empty, so nothing from an earlier state is shown or selected
// before the first listing arrives.
void ListController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    arrDictFolder.clear();
    arrDictFiles.clear();
    arrTemp.clear();
    toolbar->setTintColor(ThemePalette::tint());
    btnEdit = new ui::BarButtonItem(key("navigation_btnEdit"), ui::BarButtonItem::Style::Plain, this);
    btnEdit->onTap = [this](ui::BarButtonItem*) { Editing(); };
    navigationItem().setRightBarButtonItem(btnEdit);
    // The first listing starts kListingDelay (0.5 s) after load, behind the loading indicator.
    networkOperation = Listing;
    showLoading();
    scheduleListing(kListingDelay);
}

// Each appearance resets the screen to listing mode with the transfer buttons off; a screen that
// returns still in edit mode leaves it through Editing(), which also empties arrTemp.
void ListController::viewWillAppear(bool) {
    networkOperation = Listing;
    setTransferButtonsEnabled(false);
    // The pull-to-refresh header is made once per screen and kept in a QPointer.
    if (!_refreshHeaderView) {
        _refreshHeaderView = new ui::PullToRefreshHeader(tableView);
        _refreshHeaderView->setDelegate(this);
        _refreshHeaderView->refreshLastUpdatedDate();
    }
    if (isEditing())
        Editing();
    showTitle();
}

void ListController::viewWillDisappear(bool) {
    // Nothing goes on while the screen is away: no listing, no pending start, no open pull.
    fnd::RunLoop::cancel(this, kListingTag);
    // Raising the request number makes a credential answer still on its way in startReceive return
    // without starting the reader.
    ++m_listingRequest;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Stopped"));
    if (_reloading) {
        fnd::RunLoop::cancel(this, kRefreshTag);
        // The fold-back timer was just cancelled, so the header is folded back here instead.
        doneLoadingTableViewData();
    }
    // A run does not go on behind another screen.
    if (m_run)
        endRun();
}

// --- Listing ---

void ListController::showLoading() {
    // The indicator is hidden again either when the first batch arrives or when the stream stops.
    showIndicator(QStringLiteral("Loading.."));
}

void ListController::scheduleListing(double delay) {
    // Only a waiting listing start is replaced; the pull's fold-back stays due.
    fnd::RunLoop::cancel(this, kListingTag);
    fnd::RunLoop::after(
        this, delay, [this] { startReceive(); }, kListingTag);
}

// A running file download takes priority: no listing starts while isDownloadingFile is set.
void ListController::startReceive() {
    if (isDownloadingFile)
        return;
    isDataReceived = false;
    // The number is captured by the callback and checked against m_listingRequest when the
    // credentials arrive; any later start or screen exit raises it and drops this one.
    const quint64 request = ++m_listingRequest;
    FtpServerSettings::loadCredentials(
        this, [this, request](const ftp::FtpCredentials& credentials, const QString& error) {
            // A later start, or the screen going away, replaced this one meanwhile.
            if (request != m_listingRequest)
                return;
            // A credential error ends the attempt with an alert and leaves the rows as they were.
            if (!error.isEmpty()) {
                hideIndicator();
                showPlainAlert(error);
                return;
            }
            m_reader.startReceive(folderAddress(), credentials);
        });
}

void ListController::addListEntries(const QList<ftp::FtpEntry>& entries) {
    // Set even while a download holds the screen, so it records that the server sent entries, not
    // that they were shown.
    isDataReceived = true;
    if (isDownloadingFile)
        return;
    // The first batch is recognised by the reader's running count matching this batch's size: a
    // first batch of 20 gives a count of 20 and replaces the rows, while a second batch of 15
    // gives 35 and is appended.
    if (networkOperation == Listing) {
        // A listing's first batch replaces what was shown.
        showEntries(entries, m_reader.entryCount() == entries.size());
        hideIndicator();
    }
    // The delete and folder-download scans (codes 4 and 5) read their batches here.
}

void ListController::receiveDidStopWithStatus(const QString& status) {
    hideIndicator();
    // An empty status means the stream ended on its own, and it is recorded as "List succeeded".
    m_reader.updateStatus(status.isEmpty() ? QStringLiteral("List succeeded") : status);
    // A listing that failed on its own (not stopped by this screen) is said; the rows stay.
    if (!m_reader.failureReason().isEmpty())
        showListingFailure(m_reader.failureReason());
    // A listing that ended well without entries ("total 0" alone included) is an empty folder;
    // a failed one leaves the rows as they were.
    if (status.isEmpty() && networkOperation == Listing && !isDownloadingFile && m_reader.entryCount() == 0) {
        arrDictFolder.clear();
        arrDictFiles.clear();
        tableView->reloadData();
    }
    // The end of a download run's transfer or folder scan (codes 1 and 5) continues that run here.
}

// --- Table ---

void ListController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    // Rows with no entry behind them are ignored.
    const ftp::FtpEntry* entry = entryAt(ip);
    if (!entry)
        return;
    // In edit mode a tap adds a copy of the entry to arrTemp and keeps the row selected for the
    // toolbar's transfers.
    if (isEditing()) {
        arrTemp.append(*entry);
        setTransferButtonsEnabled(true);
        return;
    }
    table->deselectRowAtIndexPath(ip, true);
    // ip.row is passed on as the file's index; downloadTappedFile later reads it from
    // arrDictFiles.
    if (entry->isFile())
        askDownload(ip.row);
    else
        openFolder(*entry);
}

// Outside edit mode, or for a row with no entry, a deselection changes nothing.
void ListController::tableViewDidDeselectRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    const ftp::FtpEntry* entry = entryAt(ip);
    if (!isEditing() || !entry)
        return;
    // The entry is found by its raw name bytes and its kind, so a file and a folder with the same
    // name stay apart; only the first match is removed.
    for (qsizetype i = 0; i < arrTemp.size(); ++i)
        if (arrTemp[i].rawName == entry->rawName && arrTemp[i].isFile() == entry->isFile()) {
            arrTemp.removeAt(i);
            break;
        }
    setTransferButtonsEnabled(!arrTemp.isEmpty());
}

// A swipe-delete replaces the whole selection with that single entry and then asks the same
// confirmation as the toolbar's remove button.
void ListController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView*, ui::EditingStyle style,
                                                                  const ui::IndexPath& ip) {
    const ftp::FtpEntry* entry = entryAt(ip);
    if (style != ui::EditingStyle::Delete || !entry)
        return;
    arrTemp = {*entry};
    btnDeleteClicked();
}

void ListController::openFolder(const ftp::FtpEntry& entry) {
    // Addressed by the name bytes the server listed, each segment fully escaped.
    const QUrl address = ftp::NetworkManager::urlForEntry(folderAddress(), entry);
    auto* nav = navigationController();
    // An entry that yields no address, or a screen outside a navigation stack, opens nothing.
    if (address.isEmpty() || !nav)
        return;
    auto screen = std::make_unique<ListController>();
    // The shown path uses the decoded name while the address uses the listed bytes: strUrl "/docs"
    // with entry "a" gives "/docs/a/".
    screen->strUrl = QStringLiteral("%1/%2/").arg(strUrl, entry.kCFFTPResourceName);
    screen->setFolderAddress(address);
    nav->pushViewController(std::move(screen), true);
}

void ListController::askDownload(int row) {
    // The row is kept in tag because the alert's dismissal only reports the button index.
    tag = row;
    alertDownload = new ui::AlertView(key("alert_download_title"), key("alert_download_message"), this,
                                      key("alert_btnNo"), {key("alert_btnYes")});
    alertDownload->show();
}

void ListController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) {
    // Index 1 is the first extra button (the yes choice); the alert is matched by pointer, so only
    // the download and remove questions act.
    if (alert == alertDownload && index == 1)
        downloadTappedFile(tag);
    else if (alert == alertRemove && index == 1)
        startRemovingFiles();
}

// --- Scrolling and pull to refresh ---

void ListController::scrollViewDidScroll(ui::TableView* table) {
    // Scrolls are forwarded so the header can follow the pull.
    if (_refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDidScroll(table);
}

void ListController::scrollViewDidEndDraggingWillDecelerate(ui::TableView* table, bool) {
    if (_refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDidEndDragging(table);
}

void ListController::pullToRefreshHeaderDidTriggerRefresh(ui::PullToRefreshHeader*) {
    // Set first so the header reports loading for the whole fold-back period.
    _reloading = true;
    // Only the folder's own listing is refreshed; a transfer or a scan keeps its stream.
    if (networkOperation == Listing && !isDownloadingFile)
        startReceive();
    // The header folds back after kRefreshFoldDelay (0.75 s) whether or not the new listing has
    // arrived yet.
    fnd::RunLoop::after(
        this, kRefreshFoldDelay, [this] { doneLoadingTableViewData(); }, kRefreshTag);
}

QDateTime ListController::pullToRefreshHeaderDataSourceLastUpdated(ui::PullToRefreshHeader*) {
    // The current time is given as the last update each time the header asks.
    return fnd::Clock::now();
}

void ListController::doneLoadingTableViewData() {
    // Ending a refresh also drops the selection and leaves edit mode, so no stale picks point at
    // rows that the new listing may have replaced.
    arrTemp.clear();
    if (isEditing())
        Editing();
    _reloading = false;
    if (_refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(tableView);
}

// --- Size texts ---

QString ListController::stringForFileSize(quint64 size) {
    // Both size texts are built by FtpRowBuilder; these static members only pass the call on.
    return FtpRowBuilder::stringForFileSize(size);
}

QString ListController::stringForNumberAsUnits(double number, const QString& units) {
    return FtpRowBuilder::stringForNumberAsUnits(number, units);
}
