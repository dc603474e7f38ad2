#pragma once
#include <QObject>
#include <QUrl>
#include <functional>

namespace fnd {

// The one way an address or a file leaves the application for the desktop's browser or
// handler, only on an explicit user action. Tests replace the opener so nothing is launched.
class UrlOpener {
  public:
    using Opener = std::function<bool(const QUrl&)>;
    // ok, or why the hand-over failed in words a user can read.
    using Outcome = std::function<void(bool ok, const QString& reason)>;

    // False, and nothing opened, for an empty or invalid address.
    static bool open(const QUrl& url);
    // The same, told on the GUI thread (while `context` lives) whether the desktop's opener
    // took it: its exit status, not only its start.
    static void open(const QUrl& url, QObject* context, Outcome outcome);
    // An empty opener restores the desktop one.
    static void setOpener(Opener opener);
};

} // namespace fnd
