#include "cloud/BoxBrowserTableViewController.h"

#include "cloud/BoxClient.h"
#include "cloud/BoxLoginScreen.h"
#include "cloud/BoxSession.h"
#include "common/Names.h"
#include "common/ReservedFolders.h"
#include "common/ScreenHelpers.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "shared/CloudTransferFlow.h"
#include "shared/FileRowBuilder.h"
#include "shell/MTAppDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/Toolbar.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/ProgressAlert.h"

#include <QVBoxLayout>

using fnd::FileOps;

namespace {
QString key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}
void alert(const QString& title, const QString& message) {
    (new ui::AlertView(title, message, nullptr, QStringLiteral("OK"), {}))->show();
}
} // namespace

BoxBrowserTableViewController::BoxBrowserTableViewController(QObject* parent)
    : BoxBrowserTableViewController(QStringLiteral("0"), parent) {}

BoxBrowserTableViewController::BoxBrowserTableViewController(const QString& folder, QObject* parent)
    : ui::ViewController(parent), folderID(folder) {}

BoxBrowserTableViewController::~BoxBrowserTableViewController() {
    // Requests die with the screen; nothing of them reaches it afterwards.
    m_client.reset();
    if (alertDownload) {
        alertDownload->setDelegate(nullptr);
        alertDownload->dismissWithClickedButtonIndexAnimated(alertDownload->cancelButtonIndex(), false);
    }
    if (m_downloading)
        removeProgress();
    if (m_uploading && appDelegate)
        appDelegate->hideActivityIndicator();
}

BoxClient& BoxBrowserTableViewController::client() {
    if (!m_client)
        m_client = std::make_unique<BoxClient>(BoxSession::shared());
    return *m_client;
}

// --- View ---

void BoxBrowserTableViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    tblView = new ui::TableView(ui::TableView::Style::Plain, view);
    tblView->setRowHeight(60);
    tblView->setDataSource(this);
    tblView->setDelegate(this);
    ScreenHelpers::reloadOnWidthChange(tblView);
    layout->addWidget(tblView);
    setView(view);
}

void BoxBrowserTableViewController::viewDidLoad() {
    setTitle(QStringLiteral("Loading..."));
    arrFolder.clear();
    arrFiles.clear();
    activity = new widgets::ActivityIndicator;
    activity->setHidesWhenStopped(true);
    activity->setFixedSize(20, 20);
    activity->startAnimating();
    navigationItem().setLeftBarButtonItem(new ui::BarButtonItem(activity.data(), this));
    ScreenHelpers::setBackgroundWhite(view(), false);
}

void BoxBrowserTableViewController::viewWillAppear(bool) {
    counter = 0;
    appDelegate = MTAppDelegate::shared();
    ScreenHelpers::setBackgroundWhite(view(), true);
    if (auto* nav = navigationController()) {
        nav->setToolbarHidden(false);
        if (nav->toolbar())
            nav->toolbar()->setTintColor(ThemePalette::tint());
    }
    btnCancel = new ui::BarButtonItem(key("alert_btnCancel"), ui::BarButtonItem::Style::Plain, this);
    btnCancel->setClosesScreen(true);
    btnCancel->onTap = [this](ui::BarButtonItem*) { DismissBrowserViewControlller(); };
    navigationItem().setRightBarButtonItem(btnCancel);

    btnSelect = new ui::BarButtonItem(QStringLiteral("Select"), ui::BarButtonItem::Style::Done, this);
    // One upload run at a time: a tap while one runs does nothing.
    btnSelect->onTap = [this](ui::BarButtonItem*) {
        if (!m_uploading)
            uploadFileHere();
    };
    btnLogout = new ui::BarButtonItem(QStringLiteral("Logout"), ui::BarButtonItem::Style::Bordered, this);
    btnLogout->onTap = [this](ui::BarButtonItem*) { logoutCurrentUser(); };
    setToolbarItems(
        {btnSelect, new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this), btnLogout});
    btnSelect->setEnabled(appDelegate && appDelegate->cloundFileType == CloudMode::UploadSelection);
    refreshTableViewSource();
}

void BoxBrowserTableViewController::viewDidAppear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), false);
}

void BoxBrowserTableViewController::viewWillDisappear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), true);
}

// --- Listing ---

void BoxBrowserTableViewController::refreshTableViewSource() {
    arrFolder.clear();
    arrFiles.clear();
    if (tblView)
        tblView->reloadData();
    const int listing = ++m_listing;
    client().loadFolder(folderID, [this, listing](const BoxEntry& folder, int code) {
        if (listing != m_listing)
            return;
        if (code != BoxClient::kSuccess) {
            // The spinner keeps turning: nothing was listed.
            setTitle(QStringLiteral("Error"));
            fnd::Log::error(QStringLiteral("Box: the folder could not be listed (code %1)").arg(code));
            showError(BoxClient::readableError(code));
            return;
        }
        setTitle(folderID == QLatin1String("0") ? key("boxBrowser_bartitle") : folder.name);
        rootFolder = folder;
        for (const BoxEntry& entry : folder.entries)
            (entry.isFolder ? arrFolder : arrFiles).append(entry);
        if (tblView)
            tblView->reloadData();
        if (activity)
            activity->stopAnimating();
        // An empty left slot brings a pushed screen's back button back.
        navigationItem().setLeftBarButtonItem(nullptr);
    });
}

// --- Table ---

int BoxBrowserTableViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return int(section == 0 ? arrFolder.size() : arrFiles.size());
}

double BoxBrowserTableViewController::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* BoxBrowserTableViewController::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FileRowBuilder(FileRowBuilder::Look::MainList, QString(), appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->width());
}

ui::TableViewCell* BoxBrowserTableViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                 const ui::IndexPath& ip) {
    const bool folder = ip.section == 0;
    const BoxEntry& entry = folder ? arrFolder.at(ip.row) : arrFiles.at(ip.row);
    const int width = table->width();
    ui::TableViewCell* cell = FileRowBuilder::dequeueCell(*table);
    FileRowBuilder::CloudRow row;
    row.name = entry.name;
    row.date =
        appDelegate && entry.updated.isValid() ? appDelegate->getTheFormatDate(entry.updated) : QString();
    // A listing gives no count for the folders inside it: then nothing is shown.
    if (!folder)
        row.detail = Utility::fileSize(double(entry.size));
    else if (entry.fileCount >= 0)
        row.detail = QStringLiteral("Total:%1").arg(entry.fileCount);
    row.isFolder = folder;
    row.disclosure = true;
    FileRowBuilder::buildCloudRow(cell, row, width, appDelegate);
    return cell;
}

void BoxBrowserTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                     const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        if (ip.row >= arrFolder.size() || !navigationController())
            return;
        navigationController()->pushViewController(
            std::make_unique<BoxBrowserTableViewController>(arrFolder.at(ip.row).id), true);
        return;
    }
    if (ip.row >= arrFiles.size() || (alertDownload && alertDownload->isVisible()))
        return;
    index = ip.row;
    alertDownload = new ui::AlertView(key("alert_download_title"), key("alert_download_message"), this,
                                      QStringLiteral("No"), {QStringLiteral("Yes")});
    alertDownload->show();
}

void BoxBrowserTableViewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, int buttonIndex) {
    if (alert == alertDownload && buttonIndex == 1)
        downloadFile(index);
}

// --- Download ---

void BoxBrowserTableViewController::downloadFile(int row) {
    if (row < 0 || row >= arrFiles.size() || m_downloading || !appDelegate)
        return;
    const BoxEntry file = arrFiles.at(row);
    const auto local = ReservedFolders::remoteTarget(fnd::Paths::documents(), file.name);
    if (!local) {
        showError(tr("\u201c%1\u201d cannot be saved under this name.").arg(file.name));
        return;
    }
    appDelegate->altProgress.reset();
    appDelegate->altProgress =
        std::make_unique<widgets::ProgressAlert>(QStringLiteral("Downloading\n%1").arg(file.name));
    appDelegate->showProgressView();
    m_downloading = true;
    client().download(
        file.id, *local,
        [this](double fraction) {
            if (appDelegate && appDelegate->altProgress)
                appDelegate->altProgress->setProgress(fraction);
        },
        [this](int code) {
            m_downloading = false;
            removeProgress();
            if (code == BoxClient::kSuccess) {
                DismissBrowserViewControlller();
                return;
            }
            fnd::Log::error(QStringLiteral("Box: the download failed (code %1)").arg(code));
            showError(BoxClient::readableError(code));
        });
}

void BoxBrowserTableViewController::removeProgress() {
    if (!appDelegate || !appDelegate->altProgress)
        return;
    appDelegate->altProgress->hide();
    appDelegate->altProgress.reset();
}

// --- Upload ---

void BoxBrowserTableViewController::uploadFileHere() {
    if (!appDelegate)
        return;
    const QStringList files = CloudTransferFlow::files();
    if (counter >= files.size()) {
        if (m_uploading)
            appDelegate->hideActivityIndicator();
        m_uploading = false;
        setBarsEnabled(true);
        CloudTransferFlow::finishUpload();
        DismissBrowserViewControlller();
        return;
    }
    m_uploading = true;
    setBarsEnabled(false);
    const QString& path = files.at(counter);
    const QString name = FileOps::lastPathComponent(path);
    CloudTransferFlow::noteUploading(path);
    showIndicator(QStringLiteral("Uploading %1").arg(name));
    // The panel shows before the request goes.
    fnd::RunLoop::after(this, 0, [this, path, name] {
        client().upload(folderID, path, name, FileOps::pathExtension(path), [this, name](int code) {
            // A failed file is not reported to the user; the next one goes.
            if (code != BoxClient::kSuccess)
                fnd::Log::error(
                    QStringLiteral("Box: \u201c%1\u201d was not uploaded (code %2)").arg(name).arg(code));
            ++counter;
            if (appDelegate)
                appDelegate->hideActivityIndicator();
            uploadFileHere();
        });
    });
}

void BoxBrowserTableViewController::showIndicator(const QString& title) {
    if (!appDelegate)
        return;
    // Over the whole browser, its bars included, so nothing else starts meanwhile.
    QWidget* cover = navigationController() ? navigationController()->view() : view();
    appDelegate->showActivityIndicatorAndWithName(cover, title);
}

void BoxBrowserTableViewController::setBarsEnabled(bool enabled) {
    if (btnSelect)
        btnSelect->setEnabled(enabled && appDelegate &&
                              appDelegate->cloundFileType == CloudMode::UploadSelection);
    if (btnLogout)
        btnLogout->setEnabled(enabled);
    if (btnCancel)
        btnCancel->setEnabled(enabled);
}

// --- Sign-out and closing ---

void BoxBrowserTableViewController::logoutCurrentUser() {
    if (m_uploading)
        return;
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
    if (tblView)
        tblView->reloadData();
    return true;
}
