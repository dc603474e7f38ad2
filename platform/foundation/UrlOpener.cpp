#include "foundation/UrlOpener.h"

#include <QDesktopServices>

namespace fnd {
namespace {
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

void UrlOpener::setOpener(Opener opener_) {
    opener() = std::move(opener_);
}

} // namespace fnd
