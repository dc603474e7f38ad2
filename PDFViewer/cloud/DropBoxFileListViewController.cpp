#include "cloud/DropBoxFileListViewController.h"
#include "common/ReservedFolders.h"

#include "cloud/DropboxSession.h"
#include "common/Names.h"
#include "common/ScreenHelpers.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/SettingsStore.h"
#include "shared/FileRowBuilder.h"
#include "shared/PasteFlow.h"
#include "shared/PasteViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/Toolbar.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/ProgressAlert.h"

#include <QVBoxLayout>
#include <algorithm>

using fnd::FileOps;

namespace {
QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}
} // namespace

DropBoxFileListViewController::DropBoxFileListViewController(QObject* parent) : ui::ViewController(parent) {}

DropBoxFileListViewController::~DropBoxFileListViewController() {
    // Requests die with the screen; nothing of them reaches it afterwards.
    m_client.reset();
    if (alertDownload) {
        alertDownload->setDelegate(nullptr);
        alertDownload->dismissWithClickedButtonIndexAnimated(alertDownload->cancelButtonIndex(), false);
    }
    if (m_uploading || m_downloading)
        removeProgress();
    // A picker still shown sits in a stack this screen's base deletes after us: it goes later.
    if (m_picker)
        m_picker.release()->deleteLater();
}

DropboxClient* DropBoxFileListViewController::restClient() {
    if (!m_client) {
        m_client = std::make_unique<DropboxClient>(DropboxSession::sharedSession());
        m_client->setDelegate(this);
    }
    return m_client.get();
}

// --- View ---

void DropBoxFileListViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tblView = new ui::TableView(ui::TableView::Style::Plain, view);
    tblView->setRowHeight(62);
    tblView->setDataSource(this);
    tblView->setDelegate(this);
    ScreenHelpers::reloadOnWidthChange(tblView);
    layout->addWidget(tblView, 1);

    toolBar = new ui::Toolbar(view);
    btnLogOut = new ui::BarButtonItem(key("dropbox_btnLogout"), ui::BarButtonItem::Style::Bordered, this);
    btnLogOut->onTap = [this](ui::BarButtonItem*) { btnLogOutCLicked(); };
    btnSelectDir =
        new ui::BarButtonItem(key("dropbox_btnUploadHere"), ui::BarButtonItem::Style::Bordered, this);
    btnSelectDir->onTap = [this](ui::BarButtonItem*) { btnSelectClicked(); };
    const auto flex = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    toolBar->setItems({flex(), btnLogOut, flex(), btnSelectDir, flex()});
    layout->addWidget(toolBar);
    setView(view);
}

void DropBoxFileListViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    activity = new widgets::ActivityIndicator;
    activity->setHidesWhenStopped(true);
    activity->startAnimating();
    navigationItem().setLeftBarButtonItem(new ui::BarButtonItem(activity.data(), this));
    auto* cancel = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
    navigationItem().setRightBarButtonItem(cancel);
    toolBar->setTintColor(ThemePalette::tint());

    if (strCurrentDirectory.isEmpty()) {
        strCurrentDirectory = QStringLiteral("/");
        setTitle(QStringLiteral("Root"));
    } else {
        setTitle(FileOps::lastPathComponent(strCurrentDirectory));
    }
    getTheDropBoxFiles();
    counter = 0;
    if (DropboxViewControllerFileOperationType == Download)
        btnSelectDir->setEnabled(false);
}

void DropBoxFileListViewController::viewWillAppear(bool) {
    appDelegate = MTAppDelegate::shared();
    ScreenHelpers::setBackgroundWhite(view(), true);
}

void DropBoxFileListViewController::viewDidAppear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), false);
}

void DropBoxFileListViewController::viewWillDisappear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), true);
}

void DropBoxFileListViewController::stopActivity() {
    if (activity)
        activity->stopAnimating();
    // An empty left slot brings a pushed screen's back button back.
    navigationItem().setLeftBarButtonItem(nullptr);
}

// --- Listing ---

void DropBoxFileListViewController::getTheDropBoxFiles() {
    restClient()->loadMetadata(strCurrentDirectory);
}

void DropBoxFileListViewController::clientLoadedMetadata(DropboxClient*, const DropboxEntry& folder) {
    arrFiles.clear();
    arrFolder.clear();
    for (const DropboxEntry& entry : folder.contents)
        (entry.isDirectory ? arrFolder : arrFiles).append(entry);
    if (tblView) {
        if (tblView->tableHeaderView())
            tblView->setTableHeaderView(nullptr);
        tblView->reloadData();
    }
    stopActivity();
}

void DropBoxFileListViewController::clientLoadMetadataFailed(DropboxClient*, const DropboxError& error) {
    fnd::Log::error(QStringLiteral("Dropbox: ") + error.description());
    // No alert: the reason stands where the listing would be, and the way back is open.
    stopActivity();
    if (!tblView)
        return;
    auto* box = new QWidget;
    box->setFixedHeight(110);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 24, 20, 12);
    m_message = new ui::Label(error.message, box);
    m_message->setNumberOfLines(0);
    m_message->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setTextColor(ui::Color::secondaryText());
    layout->addWidget(m_message);
    tblView->setTableHeaderView(box);
}

// --- Table ---

int DropBoxFileListViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return int(section == 0 ? arrFolder.size() : arrFiles.size());
}

double DropBoxFileListViewController::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* DropBoxFileListViewController::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FileRowBuilder(FileRowBuilder::Look::MainList, QString(), appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->width());
}

ui::TableViewCell* DropBoxFileListViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                 const ui::IndexPath& ip) {
    const bool folder = ip.section == 0;
    const DropboxEntry& entry = folder ? arrFolder.at(ip.row) : arrFiles.at(ip.row);
    const int width = table->width();
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("Cell"));
    FileRowBuilder::CloudRow row;
    row.name = entry.filename();
    // Folders carry no date in Dropbox: no empty "Modified:" under their names.
    row.date = appDelegate && entry.lastModified.isValid() ? appDelegate->getTheFormatDate(entry.lastModified)
                                                           : QString();
    row.detail = folder ? QString() : Utility::fileSize(double(entry.totalBytes));
    row.isFolder = folder;
    row.disclosure = true;
    FileRowBuilder::buildCloudRow(cell, row, width, appDelegate);
    return cell;
}

void DropBoxFileListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                     const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        if (ip.row >= arrFolder.size() || !navigationController())
            return;
        auto next = std::make_unique<DropBoxFileListViewController>();
        next->strCurrentDirectory = arrFolder.at(ip.row).path;
        next->DropboxViewControllerFileOperationType = DropboxViewControllerFileOperationType;
        next->arrFilesToUpload = arrFilesToUpload;
        navigationController()->pushViewController(std::move(next), true);
        return;
    }
    if (ip.row >= arrFiles.size() || (alertDownload && alertDownload->isVisible()))
        return;
    downloadPath = arrFiles.at(ip.row).path;
    alertDownload = new ui::AlertView(key("alert_download_title"), key("alert_download_message"), this,
                                      key("alert_btnNo"), {key("alert_btnYes")});
    alertDownload->show();
}

void DropBoxFileListViewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    if (alert != alertDownload || index != 1 || !appDelegate)
        return;
    // One picker per screen, kept: its stack only borrows it.
    if (!m_picker) {
        m_picker = std::make_unique<PasteViewController>();
        m_picker->delegate = this;
    }
    PasteFlow::startDownload(*this, *m_picker, PasteSource::DropboxFile);
}

// --- Download ---

void DropBoxFileListViewController::DownoloadingTheDropBoxFile(const QString& folder) {
    const QString name = FileOps::lastPathComponent(downloadPath);
    const auto local = ReservedFolders::remoteTarget(folder, name);
    if (!local) {
        DropboxError error;
        error.message = tr("\u201c%1\u201d cannot be saved under this name.").arg(name);
        showFailure(QStringLiteral("Download Failed"), error);
        return;
    }
    m_downloading = true;
    restClient()->loadFile(downloadPath, *local);
    showProgress(QStringLiteral("Downloading\n%1").arg(FileOps::lastPathComponent(*local)));
}

void DropBoxFileListViewController::clientLoadProgress(DropboxClient*, double progress, const QString&) {
    if (m_downloading && appDelegate && appDelegate->altProgress)
        appDelegate->altProgress->setProgress(progress);
}

void DropBoxFileListViewController::clientLoadedFile(DropboxClient*, const QString&) {
    m_downloading = false;
    removeProgress();
}

void DropBoxFileListViewController::clientLoadFileFailed(DropboxClient*, const DropboxError& error) {
    m_downloading = false;
    removeProgress();
    fnd::Log::error(QStringLiteral("Dropbox: ") + error.description());
    showFailure(QStringLiteral("Download Failed"), error);
}

// --- Upload ---

void DropBoxFileListViewController::btnSelectClicked() {
    if (m_uploading || DropboxViewControllerFileOperationType != Upload)
        return;
    m_uploadFailures.clear();
    uploadFile();
}

void DropBoxFileListViewController::uploadFile() {
    removeProgress();
    if (counter < arrFilesToUpload.size()) {
        m_uploading = true;
        const QString path = arrFilesToUpload.at(counter);
        const QString name = FileOps::lastPathComponent(path);
        restClient()->uploadFile(name, strCurrentDirectory, QString(), path);
        showProgress(QStringLiteral("Uploading \n %1").arg(name));
        return;
    }
    m_uploading = false;
    // Every file that did not arrive is named, so the closing browser does not read as success.
    if (!m_uploadFailures.isEmpty()) {
        DropboxError summary;
        summary.message = m_uploadFailures.join(QLatin1Char('\n'));
        showFailure(QStringLiteral("Upload Failed"), summary);
    }
    dismissViewControllerAnimated(true);
}

void DropBoxFileListViewController::clientUploadProgress(DropboxClient*, double progress, const QString&,
                                                         const QString&) {
    if (m_uploading && appDelegate && appDelegate->altProgress)
        appDelegate->altProgress->setProgress(progress);
}

void DropBoxFileListViewController::clientUploadedFile(DropboxClient*, const QString&, const QString&,
                                                       const DropboxEntry&) {
    ++counter;
    uploadFile();
}

void DropBoxFileListViewController::clientUploadFileFailed(DropboxClient*, const DropboxError& error) {
    fnd::Log::error(QStringLiteral("Dropbox: ") + error.description());
    m_uploadFailures << error.message;
    ++counter;
    uploadFile();
}

// --- Log-out ---

void DropBoxFileListViewController::btnLogOutCLicked() {
    if (m_client)
        m_client->cancelAll();
    if (auto* session = DropboxSession::sharedSession())
        session->unlinkAll();
    (new ui::AlertView(QStringLiteral("Account Unlinked!"),
                       QStringLiteral("Your dropbox account has been unlinked"), nullptr,
                       QStringLiteral("OK"), {}))
        ->show();
    dismissViewControllerAnimated(true);
}

// --- Progress and failures ---

void DropBoxFileListViewController::showProgress(const QString& title) {
    if (!appDelegate)
        return;
    appDelegate->altProgress = std::make_unique<widgets::ProgressAlert>(title);
    appDelegate->showProgressView();
}

void DropBoxFileListViewController::removeProgress() {
    if (!appDelegate || !appDelegate->altProgress)
        return;
    appDelegate->altProgress->hide();
    appDelegate->altProgress.reset();
}

void DropBoxFileListViewController::showFailure(const QString& title, const DropboxError& error) {
    (new ui::AlertView(title, error.message, nullptr, QStringLiteral("OK"), {}))->show();
}

// --- Rotation ---

bool DropBoxFileListViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void DropBoxFileListViewController::didRotateFromInterfaceOrientation(fnd::Orientation) {
    if (tblView)
        tblView->reloadData();
}
