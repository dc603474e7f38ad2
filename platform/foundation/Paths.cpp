/*
 * Resolves the application's home folder and the layout under it. setHome stores the canonical
 * home and Documents paths in process-wide state. home() sets up the default home on its first
 * call, and documents() goes through home() so that Documents is known too. The Library folders
 * and tmp are joined onto the home, and the special folders onto Documents. isSame compares device
 * and inode before it falls back to canonical paths.
 */
#include "foundation/Paths.h"

#include "foundation/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace fnd {
namespace {
struct PathState {
    QString home;
    QString documents;
    QString iCloud;
};
PathState& state() {
    static PathState s;
    return s;
}
QString under(const QString& rel) {
    return Paths::home() + QLatin1Char('/') + rel;
}
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
} // namespace

QString Paths::defaultHome() {
    // Example: with PAGEWICK_HOME and XDG_DATA_HOME both unset and a user home of /home/u, the
    // result is /home/u/.local/share/pagewick.
    const QString env = qEnvironmentVariable("PAGEWICK_HOME");
    if (!env.isEmpty())
        return env;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/pagewick");
}

bool Paths::setHome(const QString& dir) {
    QDir d;
    // The path is made absolute so that a relative home resolves against the current directory.
    // canonicalFilePath below needs the folders to exist, and the mkpath loop makes them first.
    const QString abs = QFileInfo(dir).absoluteFilePath();
    for (const char* rel :
         {"Documents", "Library/Preferences", "Library/Application Support", "Library/Caches", "tmp"}) {
        if (!d.mkpath(abs + QLatin1Char('/') + QLatin1String(rel)))
            return false;
    }
    // Settings and caches are the owner's alone.
    QFile::setPermissions(abs + QStringLiteral("/Library"), ownerOnly);
    auto& s = state();
    s.home = QFileInfo(abs).canonicalFilePath();
    s.documents = QFileInfo(s.home + QStringLiteral("/Documents")).canonicalFilePath();
    return true;
}

QString Paths::home() {
    auto& s = state();
    if (s.home.isEmpty())
        setHome(defaultHome());
    return s.home;
}

QString Paths::documents() {
    home();
    return state().documents;
}

QString Paths::preferences() {
    return under(QStringLiteral("Library/Preferences"));
}
QString Paths::applicationSupport() {
    const QString p = under(QStringLiteral("Library/Application Support"));
    // The folder is created on each call, so the caller can write into it at once.
    QDir().mkpath(p);
    return p;
}
QString Paths::caches() {
    return under(QStringLiteral("Library/Caches"));
}
QString Paths::tmp() {
    const QString p = under(QStringLiteral("tmp"));
    QDir().mkpath(p);
    return p;
}

QString Paths::privateFolder() {
    return documents() + QStringLiteral("/.Private");
}
QString Paths::recents() {
    return documents() + QStringLiteral("/Recents");
}
QString Paths::backup() {
    return documents() + QStringLiteral("/Backup");
}
QString Paths::importedDocs() {
    return documents() + QStringLiteral("/Imported Docs");
}
QString Paths::inbox() {
    return documents() + QStringLiteral("/Inbox");
}
QString Paths::archiveTemp() {
    return documents() + QStringLiteral("/Archivequillmoss");
}

QString Paths::iCloudContainer() {
    return state().iCloud;
}

void Paths::setICloudContainer(const QString& dir) {
    // An empty argument leaves the container unset; any other path is stored absolute but not
    // canonical.
    state().iCloud = dir.isEmpty() ? QString() : QFileInfo(dir).absoluteFilePath();
}

bool Paths::isSame(const QString& path, const QString& special) {
    if (path.isEmpty() || special.isEmpty())
        return false;
    // Where one of the two exists and the other does not, or both exist and are not the same
    // item, they never share a canonical path: a stat of each settles that without resolving
    // every component (the rows of a list ask often).
    struct stat a {};
    struct stat b {};
    const bool hasPath = ::stat(QFile::encodeName(path).constData(), &a) == 0;
    const bool hasSpecial = ::stat(QFile::encodeName(special).constData(), &b) == 0;
    // Example: when neither path exists, both stat calls fail and the canonical paths decide.
    if (hasPath != hasSpecial || (hasPath && (a.st_dev != b.st_dev || a.st_ino != b.st_ino)))
        return false;
    return FileOps::canonical(path) == FileOps::canonical(special);
}

} // namespace fnd
