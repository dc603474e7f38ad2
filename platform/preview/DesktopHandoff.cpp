/*
 * Gates file hand-off to the desktop behind one process-wide switch, then passes the file's
 * absolute path as a file URL to fnd::UrlOpener. The callback form reports each refusal through
 * its outcome before returning.
 */
#include "preview/DesktopHandoff.h"

#include <QFileInfo>

namespace preview {
namespace {
// Function-local static, starting true, shared by setAllowed and both open overloads.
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
    return fnd::UrlOpener::open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void DesktopHandoff::open(const QString& path, QObject* context, fnd::UrlOpener::Outcome outcome) {
    if (!allowed()) {
        outcome(false, QStringLiteral("Files cannot be handed to other programs here."));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        // The message names only the file, not its folder.
        outcome(false, QStringLiteral("\"%1\" is no longer there.").arg(QFileInfo(path).fileName()));
        return;
    }
    fnd::UrlOpener::open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), context,
                         std::move(outcome));
}

} // namespace preview
