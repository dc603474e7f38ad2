/*
 * Lists one Dropbox folder by path ("/" being the root, titled Root) through a DropboxClient made
 * on first use, with this screen as its delegate. The listing answer splits the entries into
 * folders and files for the shared table. A folder row pushes a new screen for that path, carrying
 * along the transfer mode and the upload list. A chosen file's path is kept until
 * DownoloadingTheDropBoxFile is given a local folder, and the download then runs with progress
 * until the client reports its end. Uploads use the shared chain, with sendFile keeping the done
 * callback for the client's answer. Logging out cancels requests, unlinks the session and closes
 * the browser.
 */
#include "cloud/DropBoxFileListViewController.h"

#include "cloud/DropboxSession.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ReservedFolders.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

using fnd::FileOps;

DropBoxFileListViewController::DropBoxFileListViewController(QObject* parent) : CloudBrowser(parent) {}

DropBoxFileListViewController::~DropBoxFileListViewController() {
    // Requests die with the screen; nothing of them reaches it afterwards.
    m_client.reset();
}

DropboxClient* DropBoxFileListViewController::restClient() {
    // Made lazily, so a screen that never lists or transfers builds no client; the delegate is set
    // once, here.
    if (!m_client) {
        m_client = std::make_unique<DropboxClient>(DropboxSession::sharedSession());
        m_client->setDelegate(this);
    }
    return m_client.get();
}

// --- View ---

void DropBoxFileListViewController::loadView() {
    btnLogOut = new ui::BarButtonItem(key("dropbox_btnLogout"), ui::BarButtonItem::Style::Bordered, this);
    btnLogOut->onTap = [this](ui::BarButtonItem*) { btnLogOutCLicked(); };
    btnSelectDir =
        new ui::BarButtonItem(key("dropbox_btnUploadHere"), ui::BarButtonItem::Style::Bordered, this);
    btnSelectDir->onTap = [this](ui::BarButtonItem*) { btnSelectClicked(); };
    const auto flex = [this] {
        return new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this);
    };
    // Five items, three of them flexible spaces, spread the two buttons evenly across the toolbar.
    setTableAboveToolbar(62, toolBar, {flex(), btnLogOut, flex(), btnSelectDir, flex()});
}

void DropBoxFileListViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    startActivity();
    auto* cancel = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancel->onTap = [this](ui::BarButtonItem*) { dismissViewControllerAnimated(true); };
    navigationItem().setRightBarButtonItem(cancel);
    toolBar->setTintColor(ThemePalette::tint());

    // A screen pushed by openFolder arrives with its path already set; only a first screen starts
    // empty and is given "/".
    if (strCurrentDirectory.isEmpty()) {
        strCurrentDirectory = QStringLiteral("/");
        setTitle(QStringLiteral("Root"));
    } else {
        setTitle(FileOps::lastPathComponent(strCurrentDirectory));
    }
    // The answer comes back through clientLoadedMetadata or clientLoadMetadataFailed, and both
    // stop the spinner started above.
    getTheDropBoxFiles();
    counter = 0;
    // In download mode the upload-here button stays off.
    setBarButtons(btnSelectDir, btnLogOut, cancel);
}

// --- Listing ---

void DropBoxFileListViewController::getTheDropBoxFiles() {
    restClient()->loadMetadata(strCurrentDirectory);
}

void DropBoxFileListViewController::clientLoadedMetadata(DropboxClient*, const DropboxEntry& folder) {
    // Both lists are emptied before refilling, so a repeated answer does not double the rows.
    arrFiles.clear();
    arrFolder.clear();
    for (const DropboxEntry& entry : folder.contents)
        (entry.isDirectory ? arrFolder : arrFiles).append(entry);
    showListing();
    stopActivity();
}

void DropBoxFileListViewController::clientLoadMetadataFailed(DropboxClient*, const DropboxError& error) {
    // No alert: the reason stands where the listing would be, and the way back is open.
    stopActivity();
    showListingFailure(error.message);
}

// --- Rows ---

FileRowBuilder::CloudRow DropBoxFileListViewController::cloudRow(bool folder, int row) const {
    // row indexes the list of its own section, as the shared table passes it.
    const DropboxEntry& entry = folder ? arrFolder.at(row) : arrFiles.at(row);
    FileRowBuilder::CloudRow out;
    out.name = entry.filename();
    // Folders carry no date in Dropbox: no empty "Modified:" under their names.
    out.date = appDelegate && entry.lastModified.isValid() ? appDelegate->getTheFormatDate(entry.lastModified)
                                                           : QString();
    // Folders show no size, and neither does a file whose size is negative.
    out.detail = folder || entry.totalBytes < 0 ? QString() : Utility::fileSize(double(entry.totalBytes));
    out.isFolder = folder;
    out.disclosure = true;
    return out;
}

void DropBoxFileListViewController::openFolder(int row) {
    auto next = std::make_unique<DropBoxFileListViewController>();
    // The full path goes along, so the new title is its last component; the mode and upload list
    // go too, so uploads still work at deeper levels.
    next->strCurrentDirectory = arrFolder.at(row).path;
    next->DropboxViewControllerFileOperationType = DropboxViewControllerFileOperationType;
    next->arrFilesToUpload = arrFilesToUpload;
    navigationController()->pushViewController(std::move(next), true);
}

void DropBoxFileListViewController::chooseFile(int row) {
    // Only the path is kept; DownoloadingTheDropBoxFile reads it later, so a later choice replaces
    // it.
    downloadPath = arrFiles.at(row).path;
}

void DropBoxFileListViewController::downloadChosenFile() {
    chooseDestination(PasteSource::DropboxFile);
}

// --- Download ---

void DropBoxFileListViewController::DownoloadingTheDropBoxFile(const QString& folder) {
    const QString name = FileOps::lastPathComponent(downloadPath);
    const auto local = ReservedFolders::remoteTarget(folder, name);
    // remoteTarget gives no value when the name cannot be used in the library; the download is
    // then refused before any request is made.
    if (!local) {
        refuseName(name);
        return;
    }
    // Set before loadFile, so progress arriving during the request is shown and startUpload stays
    // blocked.
    setDownloading(true);
    restClient()->loadFile(downloadPath, *local);
    // The title shows the last component of the local path from remoteTarget.
    showProgress(QStringLiteral("Downloading\n%1").arg(FileOps::lastPathComponent(*local)));
}

void DropBoxFileListViewController::clientLoadProgress(DropboxClient*, double progress, const QString&) {
    // Progress arriving while no download runs is ignored.
    if (isDownloading())
        setProgress(progress);
}

void DropBoxFileListViewController::clientLoadedFile(DropboxClient*, const QString&) {
    // Success and failure both clear the flag and the progress alert; only a failure also shows an
    // alert.
    setDownloading(false);
    removeProgress();
}

void DropBoxFileListViewController::clientLoadFileFailed(DropboxClient*, const DropboxError& error) {
    setDownloading(false);
    removeProgress();
    alert(QStringLiteral("Download Failed"), error.message);
}

// --- Upload ---

void DropBoxFileListViewController::btnSelectClicked() {
    startUpload();
}

void DropBoxFileListViewController::uploadFile() {
    startUpload();
}

void DropBoxFileListViewController::showUploadStep(const QString& name) {
    showProgress(QStringLiteral("Uploading \n %1").arg(name));
}

void DropBoxFileListViewController::sendFile(const QString& path, std::function<void(const QString&)> done) {
    // A single slot is enough, since the chain sends one file at a time and calls sendFile again
    // only after this callback has run.
    m_sent = std::move(done);
    // The file goes into the folder shown, under its own local name.
    restClient()->uploadFile(FileOps::lastPathComponent(path), strCurrentDirectory, QString(), path);
}

void DropBoxFileListViewController::clientUploadProgress(DropboxClient*, double progress, const QString&,
                                                         const QString&) {
    if (isUploading())
        setProgress(progress);
}

void DropBoxFileListViewController::clientUploadedFile(DropboxClient*, const QString&, const QString&,
                                                       const DropboxEntry&) {
    // std::exchange empties m_sent before the call, which matters because that call may start the
    // next sendFile and set m_sent again; a second answer for the same file then calls nothing.
    if (auto sent = std::exchange(m_sent, nullptr))
        sent(QString());
}

void DropBoxFileListViewController::clientUploadFileFailed(DropboxClient*, const DropboxError& error) {
    if (auto sent = std::exchange(m_sent, nullptr))
        sent(error.message);
}

// --- Log-out ---

void DropBoxFileListViewController::btnLogOutCLicked() {
    // Pending requests are cancelled before the session is unlinked.
    if (m_client)
        m_client->cancelAll();
    if (auto* session = DropboxSession::sharedSession())
        session->unlinkAll();
    alert(QStringLiteral("Account Unlinked!"), QStringLiteral("Your dropbox account has been unlinked"));
    dismissViewControllerAnimated(true);
}

// --- Rotation ---

bool DropBoxFileListViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Rotation is refused while the ORIENTATION setting is true.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void DropBoxFileListViewController::didRotateFromInterfaceOrientation(fnd::Orientation) {
    // Rows are built at the table's current width, so they are rebuilt after a rotation.
    if (tblView)
        tblView->reloadData();
}
