/*
 * Builds the concrete screens that the TransferScreens interface hands out. Each factory makes a
 * new screen, copies the values it is given (an address, a folder path, an operation mode, a list
 * of files) onto the screen's public fields, and returns it through a unique_ptr, so the caller
 * owns it. The Box login is the only screen that gets more: a result adapter and a Cancel button
 * wired to it. The only method that makes no screen is the sign-in check.
 */
#include "app/AppScreens.h"

#include "FTP/FTPSettingViewController.h"
#include "FTP/ListController.h"
#include "FTP/PastelistViewController.h"
#include "cloud/BoxBrowserTableViewController.h"
#include "cloud/BoxLoginScreen.h"
#include "cloud/DropBoxFileListViewController.h"
#include "cloud/FileDownloadingViewController.h"
#include "cloud/LoginSugarsyncViewController.h"
#include "cloud/SugarSynclistViewController.h"
#include "foundation/Localized.h"
#include "library/MTViewController.h"
#include "ui/BarButtonItem.h"

std::unique_ptr<ui::ViewController> AppScreens::makeFtpBrowser(const QString& strUrl) {
    // The address is copied onto the screen unchanged; nothing here checks it.
    auto screen = std::make_unique<ListController>();
    screen->strUrl = strUrl;
    return screen;
}

std::unique_ptr<ui::ViewController> AppScreens::makeFtpUploadBrowser(const QString& strUrl) {
    // The browser brings its own Cancel and Done.
    auto screen = std::make_unique<PastelistViewController>();
    screen->strUrl = strUrl;
    return screen;
}

std::unique_ptr<ui::ViewController> AppScreens::makeDownloadQueue() {
    return std::make_unique<FileDownloadingViewController>();
}

std::unique_ptr<ui::ViewController> AppScreens::makeBoxBrowser() {
    // The browser has its own Cancel.
    return std::make_unique<BoxBrowserTableViewController>();
}

std::unique_ptr<ui::ViewController> AppScreens::makeBoxLogin(std::function<void(int)> onResult) {
    auto screen = std::make_unique<BoxLoginScreen>();
    // The adapter drops the screen pointer and passes on only the result code; an empty onResult
    // is allowed, so the login can finish with nobody listening.
    screen->onResult = [onResult = std::move(onResult)](BoxLoginScreen*, int result) {
        if (onResult)
            onResult(result);
    };
    // Cancel is created with the screen as its parent, and it is placed as the screen's right bar
    // button.
    auto* cancel = new ui::BarButtonItem(fnd::Localized::string(QStringLiteral("alert_btnCancel")),
                                         ui::BarButtonItem::Style::Bordered, screen.get());
    // Taken as a raw pointer because the unique_ptr itself moves out to the caller on return.
    BoxLoginScreen* raw = screen.get();
    cancel->setClosesScreen(true);
    // Cancel reports BoxLoginScreen::Cancelled through onResult, and setClosesScreen lets the same
    // tap close the screen.
    cancel->onTap = [raw](ui::BarButtonItem*) { raw->finishWithResult(BoxLoginScreen::Cancelled); };
    screen->navigationItem().setRightBarButtonItem(cancel);
    return screen;
}

bool AppScreens::isBoxSignedIn() const {
    // Signed in exactly when the stored user name is not empty; no screen is made for the check.
    return !BoxLoginScreen::signedInUser().isEmpty();
}

std::unique_ptr<ui::ViewController> AppScreens::makeSugarSyncLogin() {
    return std::make_unique<LoginSugarsyncViewController>();
}

std::unique_ptr<ui::ViewController> AppScreens::makeSugarSyncBrowser() {
    return std::make_unique<SugarSynclistViewController>();
}

std::unique_ptr<ui::ViewController> AppScreens::makeDropboxBrowser(int mode, const QStringList& files) {
    auto screen = std::make_unique<DropBoxFileListViewController>();
    // The mode is passed through unchanged as the screen's operation type, and files becomes its
    // list of files to upload.
    screen->DropboxViewControllerFileOperationType = mode;
    screen->arrFilesToUpload = files;
    return screen;
}

std::unique_ptr<ui::ViewController> AppScreens::makeFtpSettings() {
    return std::make_unique<FTPSettingViewController>();
}

std::unique_ptr<ui::ViewController> AppScreens::makeFolderList(const QString& folder) {
    auto list = std::make_unique<MTViewController>();
    // The list opens at the folder it is given rather than at the library's default.
    list->setCurrentPath(folder);
    return list;
}
