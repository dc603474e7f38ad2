#include "cloud/SugarSyncBrowser.h"
#include "common/ReservedFolders.h"

#include "cloud/SugarFIlesandFolderViewController.h"
#include "cloud/SugarSyncConnector.h"
#include "common/ScreenHelpers.h"
#include "common/ThemePalette.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/SettingsStore.h"
#include "shared/CloudTransferFlow.h"
#include "shared/FileRowBuilder.h"
#include "shared/PasteFlow.h"
#include "shared/PasteViewController.h"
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
} // namespace

SugarSyncBrowser::SugarSyncBrowser(QObject* parent) : ui::ViewController(parent) {}

SugarSyncBrowser::~SugarSyncBrowser() {
    // The state object may have gone first (at quit).
    appDelegate = MTAppDelegate::shared();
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

SugarSyncConnector* SugarSyncBrowser::client() const {
    return appDelegate ? appDelegate->sugarSyncClient.get() : nullptr;
}

QString SugarSyncBrowser::sizeText(qint64 bytes) {
    const double mb = double(bytes) / 1048576.0;
    if (mb >= 1)
        return QString::asprintf("Size:%0.1f MB", mb);
    return QString::asprintf("Size:%0.1f KB", mb * 1024);
}

QDateTime SugarSyncBrowser::modifiedDate(const SugarSyncItem& item) {
    const QString text = item.lastModified.trimmed();
    if (text.isEmpty())
        return {};
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date;
}

// --- View ---

void SugarSyncBrowser::loadView() {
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
    btnSelect = new ui::BarButtonItem(QStringLiteral("Select"), ui::BarButtonItem::Style::Done, this);
    btnSelect->onTap = [this](ui::BarButtonItem*) { uploadFileHere(); };
    btnLogout = new ui::BarButtonItem(QStringLiteral("Logout"), ui::BarButtonItem::Style::Bordered, this);
    btnLogout->onTap = [this](ui::BarButtonItem*) { logoutCurrentUser(); };
    toolBar->setItems(
        {btnSelect, new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this), btnLogout});
    layout->addWidget(toolBar);
    setView(view);
}

void SugarSyncBrowser::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    activity = new widgets::ActivityIndicator;
    activity->setHidesWhenStopped(true);
    activity->startAnimating();
    navigationItem().setLeftBarButtonItem(new ui::BarButtonItem(activity.data(), this));
    auto* close = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    close->onTap = [this](ui::BarButtonItem*) { cancel(); };
    navigationItem().setRightBarButtonItem(close);
    toolBar->setTintColor(ThemePalette::tint());
    btnSelect->setEnabled(CloudTransferFlow::mode() == CloudMode::UploadSelection);
    arrFolder.clear();
    arrFiles.clear();
    startLoading();
}

void SugarSyncBrowser::viewWillAppear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), true);
}

void SugarSyncBrowser::viewDidAppear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), false);
}

void SugarSyncBrowser::viewDidDisappear(bool) {
    ScreenHelpers::setBackgroundWhite(view(), true);
}

bool SugarSyncBrowser::isLoading() const {
    return activity && activity->isAnimating();
}

void SugarSyncBrowser::showItems(const QList<SugarSyncItem>& items) {
    arrFolder.clear();
    arrFiles.clear();
    for (const SugarSyncItem& item : items)
        (item.isFile() ? arrFiles : arrFolder).append(item);
    if (tblView)
        tblView->reloadData();
    if (activity)
        activity->stopAnimating();
    // An empty left slot brings a pushed screen's back button back.
    navigationItem().setLeftBarButtonItem(nullptr);
}

// --- Table ---

int SugarSyncBrowser::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return int(section == 0 ? arrFolder.size() : arrFiles.size());
}

double SugarSyncBrowser::tableViewHeightForHeaderInSection(ui::TableView* table, int section) {
    return tableViewNumberOfRowsInSection(table, section) == 0 ? 0 : FileRowBuilder::kHeaderHeight;
}

QWidget* SugarSyncBrowser::tableViewViewForHeaderInSection(ui::TableView* table, int section) {
    return FileRowBuilder(FileRowBuilder::Look::MainList, QString(), appDelegate)
        .headerView(section, tableViewNumberOfRowsInSection(table, section), table->width());
}

ui::TableViewCell* SugarSyncBrowser::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                    const ui::IndexPath& ip) {
    const bool folder = ip.section == 0;
    const SugarSyncItem& item = folder ? arrFolder.at(ip.row) : arrFiles.at(ip.row);
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("Cell"));
    const QDateTime modified = folder ? QDateTime() : modifiedDate(item);
    FileRowBuilder::CloudRow row;
    row.name = item.displayName;
    row.date = modified.isValid() && appDelegate ? appDelegate->getTheFormatDate(modified) : QString();
    row.detail = folder ? QString() : sizeText(item.size);
    row.isFolder = folder;
    FileRowBuilder::buildCloudRow(cell, row, table->width(), appDelegate);
    return cell;
}

void SugarSyncBrowser::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        if (ip.row >= arrFolder.size() || !navigationController())
            return;
        auto next = std::make_unique<SugarFIlesandFolderViewController>();
        next->SugarSyncCollection = arrFolder.at(ip.row);
        navigationController()->pushViewController(std::move(next), true);
        return;
    }
    if (ip.row >= arrFiles.size() || (alertDownload && alertDownload->isVisible()))
        return;
    fileAttributel = arrFiles.at(ip.row);
    alertDownload = new ui::AlertView(key("alert_download_title"), key("alert_download_message"), this,
                                      key("alert_btnNo"), {key("alert_btnYes")});
    alertDownload->show();
}

void SugarSyncBrowser::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    if (alert != alertDownload || index != 1 || !appDelegate)
        return;
    // A fresh picker for each question (its stack only borrows it); the last one goes later.
    if (m_picker)
        m_picker.release()->deleteLater();
    m_picker = std::make_unique<PasteViewController>();
    m_picker->delegate = this;
    PasteFlow::startDownload(*this, *m_picker, pasteSource());
}

std::optional<QString> SugarSyncBrowser::destinationIn(const QString& folder) const {
    return ReservedFolders::remoteTarget(folder, FileOps::lastPathComponent(fileAttributel.displayName));
}

// --- Upload ---

void SugarSyncBrowser::uploadFileHere() {
    if (m_uploading || m_downloading)
        return;
    counter = 0;
    uploadNext();
}

void SugarSyncBrowser::uploadNext() {
    removeProgress();
    const QStringList files = CloudTransferFlow::files();
    if (counter >= files.size()) {
        m_uploading = false;
        CloudTransferFlow::finishUpload();
        dismissViewControllerAnimated(true);
        return;
    }
    m_uploading = true;
    const QString& path = files.at(counter);
    const QString name = FileOps::lastPathComponent(path);
    showProgress(QStringLiteral("Uploading\n%1").arg(name));
    SugarSyncConnector* service = client();
    const auto next = [this](const QString& error) {
        if (!error.isEmpty())
            fnd::Log::write(QStringLiteral("SugarSync: an upload failed: ") + error);
        ++counter;
        uploadNext();
    };
    if (!service) {
        next(tr("SugarSync is not available."));
        return;
    }
    // The media type is the extension as written.
    service->createFile(name, FileOps::pathExtension(path), uploadParent(), this,
                        [this, path, next](const QUrl& file, const QString& error) {
                            SugarSyncConnector* service = client();
                            if (!error.isEmpty() || !service) {
                                next(error);
                                return;
                            }
                            service->uploadData(
                                file, path, this,
                                [this](qint64 sent, qint64 total) { setProgress(sent, total); }, next);
                        });
}

// --- Log-out ---

void SugarSyncBrowser::logoutCurrentUser() {
    auto& settings = fnd::SettingsStore::standard();
    settings.remove(Setting::SugarSyncUserName);
    settings.remove(Secret::SugarSyncPassword);
    settings.synchronize();
    fnd::Keychain::remove(QString(Secret::SugarSyncPassword), static_cast<QObject*>(nullptr));
    // The session ends with the account's link.
    if (SugarSyncConnector* service = client())
        service->signOut();
    (new ui::AlertView(key("logout_alert_title"), QStringLiteral("Your SugarSync account has been unlinke"),
                       nullptr, QStringLiteral("OK"), {}))
        ->show();
    dismissViewControllerAnimated(true);
}

void SugarSyncBrowser::cancel() {
    dismissViewControllerAnimated(true);
}

// --- Progress ---

void SugarSyncBrowser::showProgress(const QString& title) {
    if (!appDelegate)
        return;
    appDelegate->altProgress = std::make_unique<widgets::ProgressAlert>(title);
    appDelegate->showProgressView();
}

void SugarSyncBrowser::setProgress(qint64 done, qint64 total) {
    if (appDelegate && appDelegate->altProgress && total > 0)
        appDelegate->altProgress->setProgress(double(done) / double(total));
}

void SugarSyncBrowser::removeProgress() {
    if (!appDelegate || !appDelegate->altProgress)
        return;
    appDelegate->altProgress->hide();
    appDelegate->altProgress.reset();
}

// --- Rotation ---

bool SugarSyncBrowser::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void SugarSyncBrowser::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    if (tblView)
        tblView->reloadData();
}
