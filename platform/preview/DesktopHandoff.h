#pragma once
#include "foundation/UrlOpener.h"

#include <QString>
#include <functional>

namespace preview {

// Hands a file to the desktop's default application, only on an explicit user action,
// through `fnd::UrlOpener` (which tests replace so nothing is ever launched).
class DesktopHandoff {
  public:
    static bool open(const QString& path);
    // The same, told whether the desktop's opener took the file (its exit status) or why not.
    static void open(const QString& path, QObject* context, fnd::UrlOpener::Outcome outcome);
    // Whether files may leave the application at all; when off, "Open With…" is not offered.
    static void setAllowed(bool allowed);
    static bool isAllowed();
};

} // namespace preview
