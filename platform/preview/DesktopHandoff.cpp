#include "preview/DesktopHandoff.h"

#include "foundation/UrlOpener.h"

#include <QFileInfo>

namespace preview {
namespace {
bool& allowed() {
    static bool a = true;
    return a;
}
} // namespace

void DesktopHandoff::setAllowed(bool on) {
    allowed() = on;
}
bool DesktopHandoff::isAllowed() {
    return allowed();
}

bool DesktopHandoff::open(const QString& path) {
    // Only existing local files go out, as file URLs, and only when hand-off is allowed.
    if (!allowed() || !QFileInfo(path).isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return fnd::UrlOpener::open(url);
}

} // namespace preview
