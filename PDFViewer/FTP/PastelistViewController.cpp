#include "FTP/PastelistViewController.h"

#include "FTP/FtpRowBuilder.h"
#include "FTP/FtpServerSettings.h"
#include "common/Names.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "ftp/NetworkManager.h"
#include "shell/CloudTransferFlow.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "widgets/ActivityPanel.h"
#include "widgets/ProgressAlert.h"

namespace {

QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}

QString lastFolderName(QString text) {
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

PastelistViewController::PastelistViewController(QObject* parent) : ui::ViewController(parent) {
    m_reader.addListEntries = [this](const QList<ftp::FtpEntry>& entries) { addListEntries(entries); };
    m_reader.receiveDidStopWithStatus = [this](const QString& status) { receiveDidStopWithStatus(status); };
}

PastelistViewController::~PastelistViewController() {
    m_reader.addListEntries = nullptr;
    m_reader.receiveDidStopWithStatus = nullptr;
}

QUrl PastelistViewController::folderAddress() const {
    if (m_address.isValid() && !m_address.isEmpty())
        return m_address;
    return ftp::NetworkManager::sharedInstance().smartURLForString(strUrl);
}

void PastelistViewController::loadView() {
    tableView = new ui::TableView(ui::TableView::Style::Plain);
    tableView->setRowHeight(FtpRowBuilder::kRowHeight);
    tableView->setSectionHeaderHeight(FtpRowBuilder::kHeaderHeight);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    setView(tableView);
}

void PastelistViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    host = FtpServerSettings::displayName();
    auto* doneButton =
        new ui::BarButtonItem(key("navigation_btnDone"), ui::BarButtonItem::Style::Plain, this);
    doneButton->onTap = [this](ui::BarButtonItem*) { done(); };
    navigationItem().setRightBarButtonItem(doneButton);
    auto* cancel = new ui::BarButtonItem(QStringLiteral("Cancel"), ui::BarButtonItem::Style::Plain, this);
    cancel->setClosesScreen(true);
    cancel->onTap = [this](ui::BarButtonItem*) { Cancel(); };
    navigationItem().setLeftBarButtonItem(cancel);
    startReceive();
}

void PastelistViewController::viewWillAppear(bool) {
    if (strUrl == FtpServerSettings::host())
        setTitle(host);
    else
        setTitle(lastFolderName(strUrl));
}

bool PastelistViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void PastelistViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    if (tableView)
        tableView->reloadData();
}

// --- Listing ---

void PastelistViewController::startReceive() {
    if (appDelegate)
        appDelegate->showActivityIndicatorAndWithName(view(), QStringLiteral("Loading..."));
    const quint64 request = ++m_request;
    FtpServerSettings::loadCredentials(
        this, [this, request](const ftp::FtpCredentials& credentials, const QString& error) {
            if (request != m_request || m_sendRunActive)
                return;
            if (!error.isEmpty()) {
                receiveDidStopWithStatus(error);
                return;
            }
            m_reader.startReceive(folderAddress(), credentials);
        });
}

void PastelistViewController::addListEntries(const QList<ftp::FtpEntry>& entries) {
    if (m_sendRunActive)
        return;
    if (m_reader.entryCount() == entries.size()) {
        arrDictFolder.clear();
        arrDictFiles.clear();
    }
    for (const ftp::FtpEntry& entry : entries) {
        if (entry.kCFFTPResourceName.startsWith(QLatin1Char('.')))
            continue;
        (entry.isFile() ? arrDictFiles : arrDictFolder).append(entry);
    }
    tableView->reloadData();
    // "Cancel" gives way to the bar's default: the back button below the top.
    navigationItem().setLeftBarButtonItem(nullptr);
}

void PastelistViewController::receiveDidStopWithStatus(const QString& status) {
    hideIndicator();
    m_reader.updateStatus(status.isEmpty() ? QStringLiteral("List succeeded") : status);
}

void PastelistViewController::hideIndicator() {
    // The panel is shared: leave it where another screen has put it meanwhile.
    if (appDelegate && appDelegate->activityIndicator && appDelegate->activityIndicator->hostView() == view())
        appDelegate->hideActivityIndicator();
}

// --- Table ---

int PastelistViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return int(section == 0 ? arrDictFolder.size() : arrDictFiles.size());
}

const ftp::FtpEntry* PastelistViewController::entryAt(const ui::IndexPath& ip) const {
    const QList<ftp::FtpEntry>& entries = ip.section == 0 ? arrDictFolder : arrDictFiles;
    if (ip.section < 0 || ip.section > 1 || ip.row < 0 || ip.row >= entries.size())
        return nullptr;
    return &entries[ip.row];
}

ui::TableViewCell* PastelistViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                           const ui::IndexPath& ip) {
    ui::TableViewCell* cell = FtpRowBuilder::dequeueCell(*table);
    if (const ftp::FtpEntry* entry = entryAt(ip))
        FtpRowBuilder(appDelegate).buildRow(cell, *entry, table->viewport()->width());
    return cell;
}

double PastelistViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) {
    return FtpRowBuilder::kRowHeight;
}

double PastelistViewController::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    return tableViewNumberOfRowsInSection(table, section) > 0 ? FtpRowBuilder::kHeaderHeight : 0;
}

QWidget* PastelistViewController::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FtpRowBuilder(appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->viewport()->width());
}

void PastelistViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                               const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    const ftp::FtpEntry* entry = entryAt(ip);
    auto* nav = navigationController();
    if (!entry || entry->isFile() || !nav || m_sendRunActive)
        return;
    const QUrl address = ftp::NetworkManager::urlForEntry(folderAddress(), *entry);
    if (address.isEmpty())
        return;
    auto screen = std::make_unique<PastelistViewController>();
    screen->strUrl = QStringLiteral("%1/%2/").arg(strUrl, entry->kCFFTPResourceName);
    screen->setFolderAddress(address);
    nav->pushViewController(std::move(screen), true);
}

// --- Upload ---

void PastelistViewController::Cancel() {
    close();
}

void PastelistViewController::close() {
    ++m_request;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Stopped"));
    if (m_run)
        m_run->cancel();
    if (appDelegate && appDelegate->altProgress)
        appDelegate->altProgress->hide();
    hideIndicator();
    dismissViewControllerAnimated(true);
}

void PastelistViewController::done() {
    if (m_sendRunActive)
        return;
    alertPaste = new ui::AlertView(key("paste_pasteAlert_title"), key("paste_pasteAlert_message"), this,
                                   key("alert_btnNo"), {key("alert_btnYes")});
    alertPaste->show();
}

void PastelistViewController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) {
    if (alert != alertPaste)
        return;
    if (index == 1)
        startUploading();
    else
        close();
}

void PastelistViewController::startUploading() {
    if (m_sendRunActive)
        return;
    m_sendRunActive = true;
    // The listing stops before the first upload: its events never reach the upload.
    ++m_request;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Cancelled"));
    const QStringList files = CloudTransferFlow::files();
    FtpServerSettings::loadCredentials(
        this, [this, files](const ftp::FtpCredentials& credentials, const QString& error) {
            if (!error.isEmpty()) {
                m_sendRunActive = false;
                auto* alert = new ui::AlertView(QString(), error, nullptr, QStringLiteral("Ok"), {});
                alert->show();
                return;
            }
            m_run = std::make_unique<ftp::FtpUploadRun>(credentials);
            m_run->onFileStarted = [this](int, const QString& name) {
                if (!appDelegate)
                    return;
                appDelegate->altProgress =
                    std::make_unique<widgets::ProgressAlert>(QStringLiteral("Downloading\n%1").arg(name));
                appDelegate->showProgressView();
            };
            m_run->onProgress = [this](qint64 sent, qint64 size) {
                if (appDelegate && appDelegate->altProgress)
                    appDelegate->altProgress->setProgress(size > 0 ? double(sent) / double(size) : 0.0);
            };
            m_run->onFileFinished = [this](int, const QString&) {
                if (appDelegate && appDelegate->altProgress)
                    appDelegate->altProgress->hide();
            };
            m_run->onFinished = [this] {
                m_sendRunActive = false;
                close();
            };
            m_run->start(files, folderAddress());
        });
}
