/*
 * Sends download-panel taps and cloud menus to the transfer screens. showMenu builds action sheets
 * whose clicks come back to actionSheetClickedButtonAtIndex, which tells the download menu from
 * the upload menu by comparing the sheet with actionSheetDropbox and actionSheetclound. Uploads
 * pass the selection, as full paths from selectedPaths, to CloudTransferFlow before their screen
 * appears. Screens come from TransferScreens::shared(); most are presented through presentThemed
 * inside a ThemedNavigationController, while Wi-Fi sharing and the FTP browser are pushed onto the
 * navigation stack.
 */
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "library/MTViewController.h"
#include "shared/CloudTransferFlow.h"

#include "Wi-Fi/LanshelfViewController.h"
#include "cloud/DropboxLinkFlow.h"
#include "common/PendingScreen.h"
#include "common/ThemedNavigationController.h"
#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "library/ToolbarPanels.h"
#include "shell/MTAppDelegate.h"
#include "shell/TransferScreens.h"
#include "ui/ActionSheet.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"

#include <exception>

using fnd::SettingsStore;

namespace {
// The values must match the button positions in the lists built by btnDropBoxClicked and
// uploadFileToClound, with cancel last in each.
enum DownloadMenu { DownloadDropbox, DownloadBox, DownloadSugarSync, DownloadCancel };
enum UploadMenu { UploadDropbox, UploadBox, UploadSugarSync, UploadFtp, UploadCancel };

// The selected names of the list as full paths, in the order they were selected.
QStringList selectedPaths(const MTViewController& list) {
    QStringList paths;
    // Names are joined with a slash; for example, folder "/docs" and name "a.pdf" give
    // "/docs/a.pdf".
    for (const QString& name : list.selection())
        paths.append(list.folderPath() + QLatin1Char('/') + name);
    return paths;
}

// A transfer screen as the root of a themed stack, presented over the list's stack.
void presentThemed(MTViewController& list, std::unique_ptr<ui::ViewController> screen) {
    // The panel a menu was chosen from closes before the screen covers it.
    if (QWidget* panel = list.downloadPanel())
        panel->hide();
    // Without a navigation controller, the list itself presents the screen.
    ui::ViewController* presenter = list.navigationController();
    if (!presenter)
        presenter = &list;
    presenter->presentViewController(std::make_unique<ThemedNavigationController>(std::move(screen)), true);
}

ui::ActionSheet* showMenu(MTViewController& list, const QString& title, const QStringList& buttons,
                          QWidget* sender) {
    // No cancel button of its own: the last entry cancels and shows in the destructive style.
    auto* sheet = new ui::ActionSheet(title, nullptr, QString(), QString(), buttons);
    // The last index is the cancel entry; the four-entry download menu marks index 3 and the
    // five-entry upload menu marks index 4.
    sheet->setDestructiveButtonIndex(int(buttons.size()) - 1);
    sheet->setActionSheetStyle(ui::ActionSheet::Style::BlackTranslucent);
    // The list is captured by reference, so the list must outlive the sheet. Every click goes to
    // the one handler, which decides which menu it came from.
    sheet->onClick = [&list](ui::ActionSheet* s, int index) {
        list.actionSheetClickedButtonAtIndex(s, index);
    };
    // The sheet is anchored at the sender's rectangle in its parent, or shown over the whole list
    // view when there is no sender.
    if (sender && sender->parentWidget())
        sheet->showFromRectInView(sender->geometry(), sender->parentWidget(), true);
    else
        sheet->showInView(list.view());
    return sheet;
}

} // namespace

// The download panel's buttons (Wi-Fi, FTP, cloud, queue, photos, camera, Box).
void MTViewController::downloadPanelButton(int tag) {
    // Unknown tags do nothing. Only tag 3 opens a menu, anchored at the panel's button when
    // m_panels supplies one.
    switch (tag) {
    case 1:
        WiFiSharingOption();
        return;
    case 2:
        btnFtpClicked();
        return;
    case 3: {
        QWidget* sender = m_panels ? m_panels->downloadButton(tag) : nullptr;
        // The menu leaves the panel up on iPad, where it opens beside it.
        if (downloadView && fnd::Device::isPad())
            downloadView->show();
        btnDropBoxClicked(sender);
        return;
    }
    case 4:
        getTheDownloadList();
        return;
    case 7:
        btnBoxNetClicked();
        return;
    case 5:
        btnImportImagesClicked();
        return;
    case 6:
        if (downloadView)
            downloadView->hide();
        btnCaptureClicked();
        return;
    default:
        return;
    }
}

void MTViewController::WiFiSharingOption() {
    if (downloadView)
        downloadView->hide();
    auto screen = std::make_unique<LanshelfViewController>();
    // The raw pointer is kept so lanshelfController can return the pushed screen.
    m_lanshelfController = screen.get();
    if (auto* nav = navigationController())
        nav->pushViewController(std::move(screen), true);
}

void MTViewController::btnFtpClicked() {
    // The FTP browser opens only after the FTP settings have been saved as working; otherwise
    // checkFTPseting shows an alert and nothing is pushed.
    if (!checkFTPseting())
        return;
    try {
        auto browser = TransferScreens::shared().makeFtpBrowser(
            SettingsStore::standard().stringForKey(Setting::ftpHost));
        if (auto* nav = navigationController())
            nav->pushViewController(std::move(browser), true);
    } catch (const std::exception& e) {
        fnd::Log::error(QString::fromLocal8Bit(e.what()));
    }
}

void MTViewController::getTheDownloadList() {
    // The download queue uses a plain navigation controller, not the themed one.
    presentViewController(
        std::make_unique<ui::NavigationController>(TransferScreens::shared().makeDownloadQueue()), true);
}

void MTViewController::btnDropBoxClicked(QWidget* sender) {
    // On iPhone the panel closes before the menu; on iPad it stays up, as case 3 arranges.
    if (!fnd::Device::isPad() && downloadView)
        downloadView->hide();
    // The stored pointer is how actionSheetClickedButtonAtIndex recognises this menu.
    actionSheetDropbox = showMenu(
        *this, key("mtview_downloadAction_title"),
        {key("DropBox"), key("Box.Net"), QStringLiteral("SugarSync"), key("alert_btnCancel")}, sender);
}

void MTViewController::uploadFileToClound(QWidget* sender) {
    actionSheetclound = showMenu(*this, key("mtview_uploadAction_title"),
                                 {key("DropBox"), key("Box.Net"), QStringLiteral("SugarSync"),
                                  QStringLiteral("FTP"), key("alert_btnCancel")},
                                 sender);
}

void MTViewController::btnBoxNetClicked() {
    // Browsing starts before BoxnetFiles, in the same order as the download menu's Box entry.
    CloudTransferFlow::startBrowsing();
    BoxnetFiles();
}

void MTViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int index) {
    if (!sheet)
        return;
    if (sheet == actionSheetDropbox) {
        switch (index) {
        case DownloadDropbox:
            downoadFileFromDropBox();
            // Only the Dropbox and Cancel entries dismiss the sheet explicitly, both with index 0.
            sheet->dismissWithClickedButtonIndexAnimated(0, true);
            break;
        case DownloadBox:
            CloudTransferFlow::startBrowsing();
            BoxnetFiles();
            break;
        case DownloadSugarSync:
            CloudTransferFlow::startBrowsing();
            sugarSyncFiles();
            break;
        case DownloadCancel:
            sheet->dismissWithClickedButtonIndexAnimated(0, true);
            break;
        default: // no button (a tap outside) or out of range
            break;
        }
        return;
    }
    // Any sheet other than these two menus is ignored.
    if (sheet != actionSheetclound)
        return;
    switch (index) {
    case UploadDropbox:
        uploadFileToDropBox();
        break;
    case UploadBox:
        uploadFileToBoxnet();
        break;
    case UploadSugarSync:
        uploadFileToSugarSync();
        break;
    case UploadFtp: {
        // An FTP upload also needs settings saved as working. The selected paths go to the flow
        // before the browser for the saved host is presented.
        if (!checkFTPseting())
            break;
        const QString host = SettingsStore::standard().stringForKey(Setting::ftpHost);
        CloudTransferFlow::startFtpUpload(selectedPaths(*this));
        presentThemed(*this, TransferScreens::shared().makeFtpUploadBrowser(host));
        break;
    }
    default: // cancel, no button, or out of range
        break;
    }
}

bool MTViewController::checkFTPseting() {
    // Only the stored ftpSuccess flag is checked; the server is not contacted here.
    if (SettingsStore::standard().boolForKey(Setting::ftpSuccess))
        return true;
    showAlertAndWithMessage(key("alert_Attention"),
                            QStringLiteral("Goto options screen and check FTP Server settings."));
    return false;
}

void MTViewController::uploadFileToBoxnet() {
    // The paths are registered with the flow before any login or browser screen appears.
    CloudTransferFlow::startUpload(selectedPaths(*this));
    BoxnetFiles();
}

void MTViewController::uploadFileToSugarSync() {
    CloudTransferFlow::startUpload(selectedPaths(*this));
    sugarSyncFiles();
}

void MTViewController::BoxnetFiles() {
    TransferScreens& screens = TransferScreens::shared();
    // When already signed in, the browser opens directly. Otherwise a login screen is presented
    // over the list, and the download panel is hidden first.
    if (screens.isBoxSignedIn()) {
        presentThemed(*this, screens.makeBoxBrowser());
        return;
    }
    // The state set before the sign-in stays as it is; only the result decides.
    QPointer<MTViewController> self(this);
    auto login = screens.makeBoxLogin([self](int result) {
        if (!self)
            return;
        self->dismissViewControllerAnimated(false);
        // The login is dismissed without animation whatever the result. Only result 0 goes on to
        // the browser, after a half-second delay; the self checks cover a list destroyed
        // meanwhile.
        if (result == 0)
            fnd::RunLoop::after(self, 0.5, [self] {
                if (self)
                    self->showBoxNetViewController();
            });
    });
    if (downloadView)
        downloadView->hide();
    presentViewController(std::make_unique<ui::NavigationController>(std::move(login)), true);
}

void MTViewController::showBoxNetViewController() {
    presentViewController(
        std::make_unique<ThemedNavigationController>(TransferScreens::shared().makeBoxBrowser()), true);
}

void MTViewController::sugarSyncFiles() {
    TransferScreens& screens = TransferScreens::shared();
    // An empty stored user name leads to the login screen. The network check applies only when a
    // user name is present.
    if (SettingsStore::standard().stringForKey(Setting::SugarSyncUserName).isEmpty()) {
        presentThemed(*this, screens.makeSugarSyncLogin());
        return;
    }
    if (appDelegate && !appDelegate->connectedToNetwork()) {
        showAlertAndWithMessage(key("network_alert_title"), key("network_alert_message"));
        return;
    }
    presentThemed(*this, screens.makeSugarSyncBrowser());
}

void MTViewController::downoadFileFromDropBox() {
    // When ensureLinked returns false, nothing is presented.
    if (!DropboxLinkFlow::ensureLinked())
        return;
    // The browser gets 0 and no paths here, against 1 and the selection in uploadFileToDropBox.
    presentThemed(*this, TransferScreens::shared().makeDropboxBrowser(0, {}));
}

void MTViewController::uploadFileToDropBox() {
    if (!DropboxLinkFlow::ensureLinked())
        return;
    presentThemed(*this, TransferScreens::shared().makeDropboxBrowser(1, selectedPaths(*this)));
}

LanshelfViewController* MTViewController::lanshelfController() const {
    return m_lanshelfController;
}
