/*
 * Says which library folders belong to the app, and checks a name a server supplies before a
 * download writes it. remoteTarget applies isSafeRemoteName first, then containment, and at the
 * root the names from keptOutOfDownloads. The Paths and FileOps helpers decide sameness and
 * containment.
 */
#include "common/ReservedFolders.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"

using fnd::FileOps;
using fnd::Paths;

bool ReservedFolders::isSpecialFolder(const QString& path) {
    return Paths::isSame(path, Paths::privateFolder()) || Paths::isSame(path, Paths::backup()) ||
           Paths::isSame(path, Paths::recents());
}

bool ReservedFolders::isPrivateName(const QString& name) {
    return name.compare(QLatin1String(".Private"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Private"), Qt::CaseInsensitive) == 0;
}

QStringList ReservedFolders::keptOutOfDownloads() {
    return {Paths::privateFolder(), Paths::documents() + QStringLiteral("/Private"),
            Paths::recents(),       Paths::backup(),
            Paths::importedDocs(),  Paths::inbox(),
            Paths::archiveTemp()};
}

bool ReservedFolders::isSafeRemoteName(const QString& remoteName) {
    // The name must first yield a child of "/" through childPath. The loop then refuses a
    // backslash, every code below 0x20, and 0x7f.
    if (!FileOps::childPath(QStringLiteral("/"), remoteName))
        return false;
    for (const QChar c : remoteName)
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

std::optional<QString> ReservedFolders::remoteTarget(const QString& folder, const QString& remoteName) {
    if (!isSafeRemoteName(remoteName))
        return std::nullopt;
    const auto target = FileOps::childPath(folder, remoteName);
    // The target must lie strictly inside Documents and must not be an existing directory. An
    // existing file there is not refused.
    if (!target || !FileOps::isStrictlyInside(Paths::documents(), *target) || FileOps::isDirectory(*target))
        return std::nullopt;
    // At the root, no name of the app's own folders, in any case ("recents" beside "Recents"
    // would read as it). A folder the user chose (the private one too) takes any safe name.
    if (Paths::isDocumentsRoot(folder))
        for (const QString& kept : keptOutOfDownloads())
            if (FileOps::lastPathComponent(kept).compare(remoteName, Qt::CaseInsensitive) == 0)
                return std::nullopt;
    return target;
}
