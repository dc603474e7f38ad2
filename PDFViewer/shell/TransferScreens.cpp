#include "shell/TransferScreens.h"

#include "FTP/ListController.h"
#include "FTP/PastelistViewController.h"
#include "cloud/BoxBrowserTableViewController.h"
#include "cloud/BoxLoginScreen.h"
#include "cloud/DropBoxFileListViewController.h"
#include "cloud/FileDownloadingViewController.h"
#include "cloud/LoginSugarsyncViewController.h"
#include "cloud/SugarSynclistViewController.h"
#include "foundation/Localized.h"
#include "ui/BarButtonItem.h"

namespace {

std::unique_ptr<TransferScreens>& current() {
    static std::unique_ptr<TransferScreens> screens;
    return screens;
}

// Screens shown modally need a way back while they have nothing else to offer.
template <typename Screen> std::unique_ptr<Screen> closable(std::unique_ptr<Screen> screen) {
    auto* close = new ui::BarButtonItem(fnd::Localized::string(QStringLiteral("alert_btnCancel")),
                                        ui::BarButtonItem::Style::Bordered, screen.get());
    Screen* raw = screen.get();
    close->setClosesScreen(true);
    close->onTap = [raw](ui::BarButtonItem*) { raw->dismissViewControllerAnimated(true); };
    screen->navigationItem().setRightBarButtonItem(close);
    return screen;
}

} // namespace

TransferScreens& TransferScreens::shared() {
    if (!current())
        current() = std::make_unique<TransferScreens>();
    return *current();
}

void TransferScreens::setShared(std::unique_ptr<TransferScreens> screens) {
    current() = std::move(screens);
}

std::unique_ptr<ui::ViewController> TransferScreens::makeFtpBrowser(const QString& strUrl) {
    auto screen = std::make_unique<ListController>();
    screen->strUrl = strUrl;
    return screen;
}

std::unique_ptr<ui::ViewController> TransferScreens::makeFtpUploadBrowser(const QString& strUrl) {
    // The browser brings its own Cancel and Done.
    auto screen = std::make_unique<PastelistViewController>();
    screen->strUrl = strUrl;
    return screen;
}

std::unique_ptr<ui::ViewController> TransferScreens::makeDownloadQueue() {
    return std::make_unique<FileDownloadingViewController>();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeBoxBrowser() {
    // The browser has its own Cancel.
    return std::make_unique<BoxBrowserTableViewController>();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeBoxLogin(std::function<void(int)> onResult) {
    auto screen = std::make_unique<BoxLoginScreen>();
    screen->onResult = [onResult = std::move(onResult)](BoxLoginScreen*, int result) {
        if (onResult)
            onResult(result);
    };
    auto* cancel = new ui::BarButtonItem(fnd::Localized::string(QStringLiteral("alert_btnCancel")),
                                         ui::BarButtonItem::Style::Bordered, screen.get());
    BoxLoginScreen* raw = screen.get();
    cancel->setClosesScreen(true);
    cancel->onTap = [raw](ui::BarButtonItem*) { raw->finishWithResult(BoxLoginScreen::Cancelled); };
    screen->navigationItem().setRightBarButtonItem(cancel);
    return screen;
}

bool TransferScreens::isBoxSignedIn() const {
    return !BoxLoginScreen::signedInUser().isEmpty();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeSugarSyncLogin() {
    return std::make_unique<LoginSugarsyncViewController>();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeSugarSyncBrowser() {
    return std::make_unique<SugarSynclistViewController>();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeDropboxBrowser(int mode, const QStringList& files) {
    auto screen = std::make_unique<DropBoxFileListViewController>();
    screen->DropboxViewControllerFileOperationType = mode;
    screen->arrFilesToUpload = files;
    return screen;
}
