/*
 * Two process-wide slots hold makers: a replacement set with setShared and the built-in one set
 * with setBuiltIn. shared() prefers the replacement, then the built-in maker, then a static base
 * instance whose methods make nothing. Every base virtual forwards to the built-in maker, so a
 * replacement that overrides only some screens gets the built-in versions of the rest.
 */
#include "shell/TransferScreens.h"

#include "ui/ViewController.h"

namespace {

std::unique_ptr<TransferScreens>& current() {
    // Function-local statics are created on first use, so the slots exist before any static object
    // might call shared().
    static std::unique_ptr<TransferScreens> screens;
    return screens;
}

std::unique_ptr<TransferScreens>& installed() {
    static std::unique_ptr<TransferScreens> screens;
    return screens;
}

// The base answers through the built-in maker; without one there is nothing to show.
template <typename Make> auto viaBuiltIn(TransferScreens* builtIn, TransferScreens* self, Make make) {
    using Result = decltype(make(*self));
    // The self check stops a built-in maker that lacks an override from forwarding to itself
    // without end. Result{} is an empty pointer.
    if (!builtIn || builtIn == self)
        return Result{};
    return make(*builtIn);
}

} // namespace

TransferScreens& TransferScreens::shared() {
    if (current())
        return *current();
    if (installed())
        return *installed();
    // Before the application installed its maker: a maker that makes nothing.
    static TransferScreens empty;
    return empty;
}

void TransferScreens::setShared(std::unique_ptr<TransferScreens> screens) {
    // Passing nullptr empties the slot, and shared() then falls back to the built-in maker.
    current() = std::move(screens);
}

void TransferScreens::setBuiltIn(std::unique_ptr<TransferScreens> screens) {
    installed() = std::move(screens);
}

TransferScreens* TransferScreens::builtIn() {
    return installed().get();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeFtpBrowser(const QString& strUrl) {
    return viaBuiltIn(builtIn(), this, [&](TransferScreens& s) { return s.makeFtpBrowser(strUrl); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeFtpUploadBrowser(const QString& strUrl) {
    return viaBuiltIn(builtIn(), this, [&](TransferScreens& s) { return s.makeFtpUploadBrowser(strUrl); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeFtpSettings() {
    return viaBuiltIn(builtIn(), this, [](TransferScreens& s) { return s.makeFtpSettings(); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeDownloadQueue() {
    return viaBuiltIn(builtIn(), this, [](TransferScreens& s) { return s.makeDownloadQueue(); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeBoxBrowser() {
    return viaBuiltIn(builtIn(), this, [](TransferScreens& s) { return s.makeBoxBrowser(); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeBoxLogin(std::function<void(int)> onResult) {
    // The callback is moved into the built-in maker's call; the lambda runs at most once, so the
    // move is used only once.
    return viaBuiltIn(builtIn(), this,
                      [&](TransferScreens& s) { return s.makeBoxLogin(std::move(onResult)); });
}

bool TransferScreens::isBoxSignedIn() const {
    TransferScreens* maker = builtIn();
    // The same rule as viaBuiltIn, applied to a bool: the answer is false unless a different
    // built-in maker exists and says yes.
    return maker && maker != this && maker->isBoxSignedIn();
}

std::unique_ptr<ui::ViewController> TransferScreens::makeSugarSyncLogin() {
    return viaBuiltIn(builtIn(), this, [](TransferScreens& s) { return s.makeSugarSyncLogin(); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeSugarSyncBrowser() {
    return viaBuiltIn(builtIn(), this, [](TransferScreens& s) { return s.makeSugarSyncBrowser(); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeDropboxBrowser(int mode, const QStringList& files) {
    return viaBuiltIn(builtIn(), this, [&](TransferScreens& s) { return s.makeDropboxBrowser(mode, files); });
}

std::unique_ptr<ui::ViewController> TransferScreens::makeFolderList(const QString& folder) {
    return viaBuiltIn(builtIn(), this, [&](TransferScreens& s) { return s.makeFolderList(folder); });
}
