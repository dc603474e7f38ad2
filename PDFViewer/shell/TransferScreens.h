#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

// Makes the screens that one area opens in another (the main list's transfer entries, the
// settings list's FTP form, the private-folder gate's list), and answers the sign-in state of
// the services they lead to. One replaceable maker, so the entries can be driven (and
// observed) without the screens behind them. The application installs the built-in maker;
// a replacement that leaves a screen out falls back to it.
class TransferScreens {
  public:
    virtual ~TransferScreens() = default;

    static TransferScreens& shared();
    // Replaces the maker for the process; nullptr restores the built-in one.
    static void setShared(std::unique_ptr<TransferScreens> screens);
    // The application's own maker (installed once, by the application).
    static void setBuiltIn(std::unique_ptr<TransferScreens> screens);

    // The FTP browser (`ListController`) and upload browser (`PastelistViewController`) on a server.
    virtual std::unique_ptr<ui::ViewController> makeFtpBrowser(const QString& strUrl);
    virtual std::unique_ptr<ui::ViewController> makeFtpUploadBrowser(const QString& strUrl);
    // The FTP server form (`FTPSettingViewController`).
    virtual std::unique_ptr<ui::ViewController> makeFtpSettings();
    // The download queue (`FileDownloadingViewController`).
    virtual std::unique_ptr<ui::ViewController> makeDownloadQueue();
    // Box: the browser of the root folder, the sign-in with its result (0 signed in,
    // 1 cancelled), and whether somebody is signed in.
    virtual std::unique_ptr<ui::ViewController> makeBoxBrowser();
    virtual std::unique_ptr<ui::ViewController> makeBoxLogin(std::function<void(int)> onResult);
    virtual bool isBoxSignedIn() const;
    // SugarSync: the sign-in and the root folder.
    virtual std::unique_ptr<ui::ViewController> makeSugarSyncLogin();
    virtual std::unique_ptr<ui::ViewController> makeSugarSyncBrowser();
    // Dropbox: mode 0 downloads, mode 1 uploads `files`.
    virtual std::unique_ptr<ui::ViewController> makeDropboxBrowser(int mode, const QStringList& files);
    // A main list (`MTViewController`) on `folder`.
    virtual std::unique_ptr<ui::ViewController> makeFolderList(const QString& folder);

  protected:
    // The built-in maker, or nullptr before the application installed it.
    static TransferScreens* builtIn();
};
