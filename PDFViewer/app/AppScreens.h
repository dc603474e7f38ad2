/*
 * Declares the application's own TransferScreens. At launch it is installed as the built-in maker.
 * Every override returns a newly made screen that the caller owns, and isBoxSignedIn is the one
 * query that makes none.
 */
#pragma once
#include "shell/TransferScreens.h"

// The built-in maker of the screens one area opens in another.
class AppScreens : public TransferScreens {
  public:
    std::unique_ptr<ui::ViewController> makeFtpBrowser(const QString& strUrl) override;
    std::unique_ptr<ui::ViewController> makeFtpUploadBrowser(const QString& strUrl) override;
    std::unique_ptr<ui::ViewController> makeFtpSettings() override;
    std::unique_ptr<ui::ViewController> makeDownloadQueue() override;
    std::unique_ptr<ui::ViewController> makeBoxBrowser() override;
    // onResult gets the login screen's result as an int, including Cancelled when its Cancel
    // button is tapped.
    std::unique_ptr<ui::ViewController> makeBoxLogin(std::function<void(int)> onResult) override;
    // True while Box has a signed-in user.
    bool isBoxSignedIn() const override;
    std::unique_ptr<ui::ViewController> makeSugarSyncLogin() override;
    std::unique_ptr<ui::ViewController> makeSugarSyncBrowser() override;
    std::unique_ptr<ui::ViewController> makeDropboxBrowser(int mode, const QStringList& files) override;
    std::unique_ptr<ui::ViewController> makeFolderList(const QString& folder) override;
};
