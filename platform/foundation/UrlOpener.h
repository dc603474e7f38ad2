#pragma once
#include <QUrl>
#include <functional>

namespace fnd {

// The one way an address or a file leaves the application for the desktop's browser or
// handler, only on an explicit user action. Tests replace the opener so nothing is launched.
class UrlOpener {
  public:
    using Opener = std::function<bool(const QUrl&)>;
    // False, and nothing opened, for an empty or invalid address.
    static bool open(const QUrl& url);
    // An empty opener restores the desktop one.
    static void setOpener(Opener opener);
};

} // namespace fnd
