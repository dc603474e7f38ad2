/*
 * Routes an address to the desktop. A replaced opener, when one is set, takes every request.
 * Otherwise the one-argument open() asks QDesktopServices, and the callback form runs xdg-open
 * through HandOverProcess, whose exit status arrives later through the outcome. Both forms turn
 * away empty or invalid addresses before anything runs.
 */
#include "foundation/UrlOpener.h"

#include "foundation/HandOverProcess.h"

#include <QDesktopServices>

namespace fnd {
namespace {
// A function-local static, so setOpener and both open forms share one opener, created on first
// use.
UrlOpener::Opener& opener() {
    static UrlOpener::Opener instance;
    return instance;
}
} // namespace

bool UrlOpener::open(const QUrl& url) {
    if (url.isEmpty() || !url.isValid())
        return false;
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void UrlOpener::open(const QUrl& url, QObject* context, Outcome outcome) {
    if (url.isEmpty() || !url.isValid()) {
        outcome(false, QStringLiteral("The address is not valid."));
        return;
    }
    // A replaced opener answers at once, so the outcome runs before this call returns.
    if (opener()) {
        const bool ok = opener()(url);
        outcome(ok, ok ? QString() : QStringLiteral("The desktop refused to open it."));
        return;
    }
    // The desktop's opener, whose exit status tells whether a program took the item.
    HandOverProcess::start(QStringLiteral("xdg-open"),
                           {url.isLocalFile() ? url.toLocalFile() : url.toString()}, context,
                           std::move(outcome));
}

void UrlOpener::setOpener(Opener opener_) {
    opener() = std::move(opener_);
}

} // namespace fnd
