#pragma once
#include <QUrl>
#include <functional>

namespace preview {

// Hands a file to the desktop's default application, only on an explicit user action.
// Tests replace the opener so nothing is ever launched.
class DesktopHandoff {
  public:
    using Opener = std::function<bool(const QUrl&)>;
    static bool open(const QString& path);
    // An empty opener restores the desktop one.
    static void setOpener(Opener opener);
    // Whether files may leave the application at all; when off, "Open With…" is not offered.
    static void setAllowed(bool allowed);
    static bool isAllowed();
};

} // namespace preview
