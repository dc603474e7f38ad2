#include "preview/DesktopHandoff.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace preview {
namespace {
DesktopHandoff::Opener& opener() {
    static DesktopHandoff::Opener o;
    return o;
}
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
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void DesktopHandoff::setOpener(Opener o) {
    opener() = std::move(o);
}

} // namespace preview
