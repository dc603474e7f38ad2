#pragma once
#include <QString>

namespace preview {

// Hands a file to the desktop's default application, only on an explicit user action,
// through `fnd::UrlOpener` (which tests replace so nothing is ever launched).
class DesktopHandoff {
  public:
    static bool open(const QString& path);
    // Whether files may leave the application at all; when off, "Open With…" is not offered.
    static void setAllowed(bool allowed);
    static bool isAllowed();
};

} // namespace preview
