/*
 * Browses one Box folder per screen. The folder id defaults to "0", which the listing titles as
 * the root. A listing splits the entries into folders and files; opening a folder pushes a new
 * screen for that folder's id. A download goes into Documents under a reserved-folder check and
 * closes the browser when it succeeds. Uploads run through the base class's upload flow, which
 * calls sendFile for each file and uploadRunEnded at the end. The client is made on first use and
 * is released with the screen.
 */
#include "cloud/BoxBrowserTableViewController.h"

#include "cloud/BoxClient.h"
#include "cloud/BoxLoginScreen.h"
#include "cloud/BoxSession.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ReservedFolders.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "shared/CloudTransferFlow.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"
#include "widgets/ProgressAlert.h"

#include <QVBoxLayout>

using fnd::FileOps;

// The default screen opens folder "0", which refreshTableViewSource titles with
// boxBrowser_bartitle instead of the folder's name.
BoxBrowserTableViewController::BoxBrowserTableViewController(QObject* parent)
    : BoxBrowserTableViewController(QStringLiteral("0"), parent) {}

BoxBrowserTableViewController::BoxBrowserTableViewController(const QString& folder, QObject* parent)
    : CloudBrowser(parent), folderID(folder) {}

BoxBrowserTableViewController::~BoxBrowserTableViewController() {
    // Requests die with the screen; nothing of them reaches it afterwards.
    m_client.reset();
}

BoxClient& BoxBrowserTableViewController::client() {
    // Made lazily from the shared session, so a screen that never lists, downloads or uploads
    // never makes a client.
    if (!m_client)
        m_client = std::make_unique<BoxClient>(BoxSession::shared());
    return *m_client;
}

// --- View ---

void BoxBrowserTableViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTable(view, 60));
    setView(view);
}

void BoxBrowserTableViewController::viewDidLoad() {
    setTitle(QStringLiteral("Loading..."));
    arrFolder.clear();
    arrFiles.clear();
    // The spinner starts here and is stopped only by a listing that succeeds.
    startActivity();
}

void BoxBrowserTableViewController::viewWillAppear(bool animated) {
    CloudBrowser::viewWillAppear(animated);
    counter = 0;
    if (auto* nav = navigationController()) {
        nav->setToolbarHidden(false);
        if (nav->toolbar())
            nav->toolbar()->setTintColor(ThemePalette::tint());
    }
    // All three bar buttons are made anew, with the screen as their parent, each time the screen
    // appears.
    btnCancel = new ui::BarButtonItem(key("alert_btnCancel"), ui::BarButtonItem::Style::Plain, this);
    btnCancel->setClosesScreen(true);
    btnCancel->onTap = [this](ui::BarButtonItem*) { DismissBrowserViewControlller(); };
    navigationItem().setRightBarButtonItem(btnCancel);

    btnSelect = new ui::BarButtonItem(QStringLiteral("Select"), ui::BarButtonItem::Style::Done, this);
    btnSelect->onTap = [this](ui::BarButtonItem*) { uploadFileHere(); };
    btnLogout = new ui::BarButtonItem(QStringLiteral("Logout"), ui::BarButtonItem::Style::Bordered, this);
    btnLogout->onTap = [this](ui::BarButtonItem*) { logoutCurrentUser(); };
    setToolbarItems(
        {btnSelect, new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this), btnLogout});
    setBarButtons(btnSelect, btnLogout, btnCancel);
    // Every appearance lists the folder again, including on return from a subfolder.
    refreshTableViewSource();
}

// --- Listing ---

void BoxBrowserTableViewController::refreshTableViewSource() {
    arrFolder.clear();
    arrFiles.clear();
    if (tblView)
        tblView->reloadData();
    // Each refresh takes a new number, and a reply whose number is no longer current is dropped.
    // For example, after two quick refreshes m_listing is 2, so the reply for listing 1 returns at
    // once and cannot overwrite the newer list.
    const int listing = ++m_listing;
    client().loadFolder(folderID, [this, listing](const BoxEntry& folder, const CloudResult& result) {
        if (listing != m_listing)
            return;
        if (!result.ok()) {
            // The spinner keeps turning: nothing was listed.
            setTitle(QStringLiteral("Error"));
            // The same message goes both to the listing's failure display and to an alert.
            const QString message = BoxClient::messageOf(result);
            showListingFailure(message);
            showError(message);
            return;
        }
        setTitle(folderID == QLatin1String("0") ? key("boxBrowser_bartitle") : folder.name);
        rootFolder = folder;
        // Entries are split by isFolder and keep the order the reply gives them.
        for (const BoxEntry& entry : folder.entries)
            (entry.isFolder ? arrFolder : arrFiles).append(entry);
        showListing();
        stopActivity();
    });
}

// --- Rows ---

FileRowBuilder::CloudRow BoxBrowserTableViewController::cloudRow(bool folder, int row) const {
    // The row indexes the folder list or the file list, depending on the flag; at() needs a valid
    // row.
    const BoxEntry& entry = folder ? arrFolder.at(row) : arrFiles.at(row);
    FileRowBuilder::CloudRow out;
    out.name = entry.name;
    // The date is shown only when there is an app delegate and a valid update time.
    out.date =
        appDelegate && entry.updated.isValid() ? appDelegate->getTheFormatDate(entry.updated) : QString();
    // A listing gives no count for the folders inside it, and may give no size: then nothing shows.
    if (!folder && entry.size >= 0)
        out.detail = Utility::fileSize(double(entry.size));
    else if (folder && entry.fileCount >= 0)
        out.detail = QStringLiteral("Total:%1").arg(entry.fileCount);
    out.isFolder = folder;
    out.disclosure = true;
    return out;
}

void BoxBrowserTableViewController::openFolder(int row) {
    // The new screen lists the tapped folder's id.
    navigationController()->pushViewController(
        std::make_unique<BoxBrowserTableViewController>(arrFolder.at(row).id), true);
}

QStringList BoxBrowserTableViewController::questionButtons() const {
    return {QStringLiteral("No"), QStringLiteral("Yes")};
}

// --- Download ---

void BoxBrowserTableViewController::downloadFile(int row) {
    // Refuses an out-of-range row, a second download while one is running, and a missing app
    // delegate.
    if (row < 0 || row >= arrFiles.size() || isDownloading() || !appDelegate)
        return;
    const BoxEntry file = arrFiles.at(row);
    const auto local = ReservedFolders::remoteTarget(fnd::Paths::documents(), file.name);
    // No target means the name is refused for Documents; nothing is requested from Box.
    if (!local) {
        showError(nameRefused(file.name));
        return;
    }
    showProgress(QStringLiteral("Downloading\n%1").arg(file.name));
    // Set before the request goes out, so a second tap is stopped by the check above.
    setDownloading(true);
    client().download(
        file.id, *local, [this](double fraction) { setProgress(fraction); },
        [this, name = file.name](const CloudResult& result) {
            // The flag and the progress are cleared on both outcomes, before the result is looked
            // at.
            setDownloading(false);
            removeProgress();
            if (result.ok()) {
                DismissBrowserViewControlller();
                return;
            }
            // On failure the browser stays open, and the alert names the file.
            showError(notDownloaded(name, BoxClient::messageOf(result)));
        });
}

// --- Upload ---

void BoxBrowserTableViewController::uploadFileHere() {
    startUpload();
}

void BoxBrowserTableViewController::showUploadStep(const QString& name) {
    showIndicator(QStringLiteral("Uploading %1").arg(name));
}

void BoxBrowserTableViewController::sendFile(const QString& path, std::function<void(const QString&)> done) {
    // The last path component becomes the name on Box; the extension is passed separately.
    const QString name = FileOps::lastPathComponent(path);
    CloudTransferFlow::noteUploading(path);
    // The panel shows before the request goes.
    fnd::RunLoop::after(this, 0, [this, path, name, done = std::move(done)] {
        client().upload(folderID, path, name, FileOps::pathExtension(path),
                        [name, done](const CloudResult& result) {
                            // done gets an empty string on success and a readable message on
                            // failure.
                            done(result.ok() ? QString() : notUploaded(name, BoxClient::messageOf(result)));
                        });
    });
}

void BoxBrowserTableViewController::uploadRunEnded() {
    CloudTransferFlow::finishUpload();
}

// --- Sign-out and closing ---

void BoxBrowserTableViewController::logoutCurrentUser() {
    // Sign-out is refused while an upload is running.
    if (isUploading())
        return;
    // Pending requests are cancelled before sign-out, but only if a client was ever made.
    if (m_client)
        m_client->cancelAll();
    BoxLoginScreen::signOut();
    alert(key("logout_alert_title"), QStringLiteral("Your Box account has been unlinked."));
    DismissBrowserViewControlller();
}

void BoxBrowserTableViewController::DismissBrowserViewControlller() {
    dismissViewControllerAnimated(true);
}

void BoxBrowserTableViewController::showError(const QString& message) {
    alert(QStringLiteral("Error"), message);
}

// --- Rotation ---

bool BoxBrowserTableViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Rotation is always allowed; the table reloads when it is asked.
    if (tblView)
        tblView->reloadData();
    return true;
}
