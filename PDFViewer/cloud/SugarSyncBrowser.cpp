/*
 * Carries out what the SugarSync screens share: the toolbar and close button, splitting a listing
 * into folder and file rows, row text, pushing a folder screen, a two-step upload and logging out.
 * Subclasses start their listing through startLoading and name the upload folder through
 * uploadParent. Their results come back through showItems, which fills arrFolder and arrFiles; the
 * row methods then read those lists by index. An upload first creates the remote file under
 * uploadParent, then sends the local bytes into it, and the shared progress bar follows the
 * sending.
 */
#include "cloud/SugarSyncBrowser.h"

#include "cloud/SugarFIlesandFolderViewController.h"
#include "cloud/SugarSyncConnector.h"
#include "common/LocalizedKey.h"
#include "common/ReservedFolders.h"
#include "common/ThemePalette.h"
#include "foundation/FileOps.h"
#include "foundation/Keychain.h"
#include "foundation/SettingsStore.h"
#include "shared/CloudTransferFlow.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

using fnd::FileOps;

SugarSyncBrowser::SugarSyncBrowser(QObject* parent) : CloudBrowser(parent) {}

SugarSyncBrowser::~SugarSyncBrowser() = default;

SugarSyncConnector* SugarSyncBrowser::client() const {
    // The connector lives on the app delegate, which viewDidLoad fetches. Before that, or when the
    // delegate holds none, callers get null and report SugarSync as not available.
    return appDelegate ? appDelegate->sugarSyncClient.get() : nullptr;
}

// A negative size gives empty text, so the row shows no detail.
QString SugarSyncBrowser::sizeText(qint64 bytes) {
    if (bytes < 0)
        return {};
    // Divides by 1048576 (2^20). Example: 1572864 bytes is 1.5, giving "Size:1.5 MB"; 512000 bytes
    // is about 0.49, below 1, so it shows as "Size:500.0 KB".
    const double mb = double(bytes) / 1048576.0;
    if (mb >= 1)
        return QString::asprintf("Size:%0.1f MB", mb);
    return QString::asprintf("Size:%0.1f KB", mb * 1024);
}

QDateTime SugarSyncBrowser::modifiedDate(const SugarSyncItem& item) {
    const QString text = item.lastModified.trimmed();
    if (text.isEmpty())
        return {};
    // Tries ISO with milliseconds first, then plain ISO. Text that matches neither gives an
    // invalid date, which cloudRow shows as no date.
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date;
}

// --- View ---

void SugarSyncBrowser::loadView() {
    // Select and Logout sit at the two ends of the toolbar, with a flexible space between them.
    btnSelect = new ui::BarButtonItem(QStringLiteral("Select"), ui::BarButtonItem::Style::Done, this);
    btnSelect->onTap = [this](ui::BarButtonItem*) { uploadFileHere(); };
    btnLogout = new ui::BarButtonItem(QStringLiteral("Logout"), ui::BarButtonItem::Style::Bordered, this);
    btnLogout->onTap = [this](ui::BarButtonItem*) { logoutCurrentUser(); };
    setTableAboveToolbar(
        62, toolBar,
        {btnSelect, new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this), btnLogout});
}

void SugarSyncBrowser::viewDidLoad() {
    // appDelegate must be set before startLoading runs, because client() and the row dates both
    // read it.
    appDelegate = MTAppDelegate::shared();
    // showItems stops this activity indicator, whether the listing succeeded or failed.
    startActivity();
    auto* close = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    close->onTap = [this](ui::BarButtonItem*) { cancel(); };
    navigationItem().setRightBarButtonItem(close);
    toolBar->setTintColor(ThemePalette::tint());
    // "Select" waits for the folder's address as well as for upload mode.
    setBarButtons(btnSelect, btnLogout, close);
    // Both lists are emptied before loading, so the row counts stay zero until showItems fills
    // them.
    arrFolder.clear();
    arrFiles.clear();
    startLoading();
}

void SugarSyncBrowser::showItems(const QList<SugarSyncItem>& items, const QString& error) {
    // Replaces the previous listing rather than adding to it; isFile decides which list each item
    // joins.
    arrFolder.clear();
    arrFiles.clear();
    for (const SugarSyncItem& item : items)
        (item.isFile() ? arrFiles : arrFolder).append(item);
    stopActivity();
    // A listing that failed says why where the rows would be: never an empty folder.
    if (!error.isEmpty())
        showListingFailure(error);
    else
        showListing();
}

// --- Rows ---

FileRowBuilder::CloudRow SugarSyncBrowser::cloudRow(bool folder, int row) const {
    // `row` indexes the folder list or the file list, as `folder` says, and must lie inside that
    // list.
    const SugarSyncItem& item = folder ? arrFolder.at(row) : arrFiles.at(row);
    // Only file rows get a date and a size; folder rows leave both blank.
    const QDateTime modified = folder ? QDateTime() : modifiedDate(item);
    FileRowBuilder::CloudRow out;
    out.name = item.displayName;
    // The date stays empty when the modified text did not parse or there is no app delegate.
    out.date = modified.isValid() && appDelegate ? appDelegate->getTheFormatDate(modified) : QString();
    out.detail = folder ? QString() : sizeText(item.size);
    out.isFolder = folder;
    return out;
}

void SugarSyncBrowser::openFolder(int row) {
    // The tapped folder is assigned before the push, so the new screen has it when it loads.
    auto next = std::make_unique<SugarFIlesandFolderViewController>();
    next->SugarSyncCollection = arrFolder.at(row);
    navigationController()->pushViewController(std::move(next), true);
}

std::optional<QString> SugarSyncBrowser::destinationIn(const QString& folder) const {
    // The name is the last path component of the chosen file's display name. ReservedFolders
    // decides whether it may go into `folder`; when it gives nullopt, callers refuse the name.
    return ReservedFolders::remoteTarget(folder, FileOps::lastPathComponent(fileAttributel.displayName));
}

// A zero or unknown total leaves the bar as it is and avoids dividing by zero. Example: 250 of
// 1000 gives 0.25.
void SugarSyncBrowser::setProgressOf(qint64 done, qint64 total) {
    if (total > 0)
        setProgress(double(done) / double(total));
}

// --- Upload ---

void SugarSyncBrowser::uploadFileHere() {
    startUpload();
}

void SugarSyncBrowser::sendFile(const QString& path, std::function<void(const QString&)> done) {
    const QString name = FileOps::lastPathComponent(path);
    // Empty error text means success and reaches `done` as empty. Any other text becomes an upload
    // failure naming the file. uploadData's completion is this same lambda, so success also ends
    // here.
    const auto failed = [name, done](const QString& error) {
        done(error.isEmpty() ? QString() : notUploaded(name, error));
    };
    SugarSyncConnector* service = client();
    if (!service) {
        failed(tr("SugarSync is not available."));
        return;
    }
    // The media type is the extension as written.
    service->createFile(name, FileOps::pathExtension(path), uploadParent(), this,
                        [this, path, failed](const QUrl& file, const QString& error) {
                            // The connector is fetched again because it may have gone while
                            // createFile ran.
                            SugarSyncConnector* service = client();
                            if (!error.isEmpty() || !service) {
                                failed(error.isEmpty() ? tr("SugarSync is not available.") : error);
                                return;
                            }
                            // Second step: writes the local file into the remote file just
                            // created. Its progress feeds setProgressOf and its outcome goes
                            // straight to `failed`.
                            service->uploadData(
                                file, path, this,
                                [this](qint64 sent, qint64 total) { setProgressOf(sent, total); }, failed);
                        });
}

void SugarSyncBrowser::uploadRunEnded() {
    CloudTransferFlow::finishUpload();
}

// --- Log-out ---

void SugarSyncBrowser::logoutCurrentUser() {
    // Clears the stored user name and password in settings, then the keychain copy, so the next
    // startLoading finds no credentials.
    auto& settings = fnd::SettingsStore::standard();
    settings.remove(Setting::SugarSyncUserName);
    settings.remove(Secret::SugarSyncPassword);
    settings.synchronize();
    fnd::Keychain::remove(QString(Secret::SugarSyncPassword), static_cast<QObject*>(nullptr));
    // The session ends with the account's link.
    if (SugarSyncConnector* service = client())
        service->signOut();
    alert(key("logout_alert_title"), QStringLiteral("Your SugarSync account has been unlinke"));
    dismissViewControllerAnimated(true);
}

void SugarSyncBrowser::cancel() {
    dismissViewControllerAnimated(true);
}

// --- Rotation ---

bool SugarSyncBrowser::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Rotation is allowed only while the ORIENTATION setting is off.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void SugarSyncBrowser::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    // The table is reloaded, if it exists, as rotation starts.
    if (tblView)
        tblView->reloadData();
}
