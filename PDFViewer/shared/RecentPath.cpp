/*
 * Maps stored recent-list paths onto the current Documents folder and builds the names the lists
 * show for them.
 */
#include "shared/RecentPath.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"

#include <QStringList>

using fnd::FileOps;
using fnd::Paths;

QString RecentPath::reroot(const QString& stored) {
    const QString documents = Paths::documents();
    // An entry already under the current Documents is only checked for confinement; an entry that
    // escapes it yields an empty path.
    if (stored.startsWith(documents + QLatin1Char('/')))
        return FileOps::descendantPath(documents, stored.mid(documents.size() + 1)).value_or(QString());
    static const QString marker = QStringLiteral("/Documents/");
    QStringList candidates;
    // Every occurrence of the marker is tried, because a folder inside Documents may itself be
    // named Documents: ".../Documents/Documents/a.pdf" gives the candidates "Documents/a.pdf" and
    // "a.pdf".
    for (qsizetype at = stored.indexOf(marker); at >= 0; at = stored.indexOf(marker, at + 1)) {
        // Confined to Documents: a relative part with ".." or empty steps names nothing.
        if (auto path = FileOps::descendantPath(documents, stored.mid(at + marker.size())))
            candidates << *path;
    }
    for (const QString& path : candidates)
        if (FileOps::exists(path))
            return path;
    return candidates.isEmpty() ? QString() : candidates.last();
}

QString RecentPath::shownName(const QString& path) {
    const QString documents = Paths::documents();
    if (!path.startsWith(documents + QLatin1Char('/')))
        return FileOps::lastPathComponent(path);
    const QString relative = path.mid(documents.size() + 1);
    // For a path inside the private folder, the relative form loses its first character.
    return FileOps::isInside(Paths::privateFolder(), path) ? relative.mid(1) : relative;
}
