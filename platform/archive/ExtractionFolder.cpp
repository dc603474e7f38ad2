/*
 * Creates folders for archive entries under a root and hands out file paths, refusing any name
 * that would lead outside it. makeFolder walks the relative name one component at a time, checks
 * each existing level with lstat so a file or link in the way stops the walk, creates missing
 * levels, then confirms the joined path lies inside the root and caches it in m_checked.
 * fileTarget checks the file's own name and leaves its parent to makeFolder, so folders made
 * earlier are not walked again.
 */
#include "archive/ExtractionFolder.h"

#include "archive/ArchiveResult.h"
#include "foundation/FileOps.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace arc {
namespace {
using fnd::FileOps;

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString outside(const QString& relative) {
    return archiveText("\"%1\" would lie outside the destination folder.").arg(relative);
}
} // namespace

std::optional<QString> ExtractionFolder::makeFolder(const QString& relative, QString* error) {
    // An empty name is the root itself, returned without checks and never cached.
    if (relative.isEmpty())
        return m_root;
    const QString full = FileOps::appendingPathComponent(m_root, relative);
    // A path enters the cache only after passing every check, so a hit skips the walk.
    if (m_checked.contains(full))
        return full;
    QString current = m_root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!FileOps::isSafeName(part)) {
            setError(error, outside(relative));
            return std::nullopt;
        }
        current = FileOps::appendingPathComponent(current, part);
        const QByteArray encoded = QFile::encodeName(current);
        struct stat st;
        if (lstat(encoded.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) { // a file or a link is in the way; never go through it
                setError(error, archiveText("An item named \"%1\" is in the way of a folder.").arg(part));
                return std::nullopt;
            }
        } else if (mkdir(encoded.constData(), 0777) != 0 && errno != EEXIST) {
            setError(error, archiveText("The folder \"%1\" could not be created: %2")
                                .arg(part, QString::fromLocal8Bit(strerror(errno))));
            return std::nullopt;
        }
    }
    // Checked once more on the joined path after the walk, before it is cached.
    if (!FileOps::isInside(m_root, full)) {
        setError(error, outside(relative));
        return std::nullopt;
    }
    m_checked.insert(full);
    return full;
}

std::optional<QString> ExtractionFolder::fileTarget(const QString& relative, QString* error) {
    const QString name = FileOps::lastPathComponent(relative);
    if (!FileOps::isSafeName(name)) {
        setError(error, outside(relative));
        return std::nullopt;
    }
    // The parent is checked to lie inside; the file itself is replaced by a rename, which never
    // follows a link standing at its place.
    const auto parent = makeFolder(FileOps::deletingLastPathComponent(relative), error);
    if (!parent)
        return std::nullopt;
    return FileOps::appendingPathComponent(*parent, name);
}

} // namespace arc
