/*
 * Packs chosen items of a folder into a zip archive through ZipWriter, and unpacks one through
 * ZipReader, reporting both through ArchiveResult. Packing first gathers a Source for every
 * regular file (an lstat walk that never follows links), sums their sizes as the progress total,
 * then adds them one by one. An unreadable file is noted and passed over. A writer failure ends
 * the whole run, and the unclosed writer's destructor throws the staged archive away. Attachment
 * packing works in a fresh mkdtemp folder, and unpacking beside an archive picks its unique
 * destination before extracting.
 */
#include "archive/ZipTool.h"

#include "archive/EntryPath.h"
#include "archive/ZipReader.h"
#include "archive/ZipWriter.h"
#include "foundation/FileOps.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>

namespace arc {
namespace {
using fnd::FileOps;

// One file to pack: where it is on disk, the name it gets inside the archive, and its lstat size,
// which only feeds the progress total.
struct Source {
    QString path;
    QString entryName;
    qint64 size = 0;
};

// Regular files below `root`, in name order, under "<prefix><relative path>". Links are not
// followed and special files are left out, listed in `skipped` under the name they would have had.
void collect(const QString& root, const QString& prefix, QList<Source>& out, QStringList& skipped) {
    const QDir dir(root);
    // Hidden and System make dot files and special files show up, so the special ones can be
    // reported as skipped. NoDotAndDotDot keeps the walk from looping, and QDir::Name gives a
    // stable entry order.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = FileOps::appendingPathComponent(root, name);
        struct stat st;
        // lstat rather than stat, so a link is seen as a link and falls into the skipped branch.
        // An entry that vanishes between listing and lstat is dropped without a report.
        if (lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // Recursion extends the prefix. With prefix "docs/", subfolder "img" and file "a.png", the
        // entry becomes "docs/img/a.png".
        if (S_ISDIR(st.st_mode))
            collect(path, prefix + name + QLatin1Char('/'), out, skipped);
        else if (S_ISREG(st.st_mode))
            out.append({path, prefix + name, qint64(st.st_size)});
        else
            skipped << prefix + name;
    }
}

QList<Source> sourcesFor(const QString& folder, const QStringList& names, ArchiveResult& result) {
    QList<Source> sources;
    for (const QString& name : names) {
        // A name for which childPath gives no path is reported as gone, just like one that lstat
        // cannot find.
        const auto path = FileOps::childPath(folder, name);
        struct stat st;
        if (!path || lstat(QFile::encodeName(*path).constData(), &st) != 0) {
            result.failEntry(name, archiveText("\"%1\" no longer exists.").arg(name));
            continue;
        }
        if (S_ISDIR(st.st_mode))
            collect(*path, names.size() == 1 ? QString() : name + QLatin1Char('/'), sources, result.skipped);
        else if (S_ISREG(st.st_mode))
            sources.append({*path, name, qint64(st.st_size)});
        else
            result.skipped << name;
    }
    return sources;
}
} // namespace

ArchiveResult ZipTool::zipItems(const QString& folder, const QStringList& names, const QString& archivePath,
                                const ArchiveProgress& progress) {
    ArchiveResult result;
    // An empty selection returns the result untouched, and no archive is created.
    if (names.isEmpty())
        return result;
    // This is checked before the walk. The writer is also created with Keep, so a file that
    // appears at the path in the meantime is still not replaced.
    if (FileOps::exists(archivePath)) {
        result.fail(
            archiveText("An item named \"%1\" already exists.").arg(FileOps::lastPathComponent(archivePath)));
        return result;
    }
    const QList<Source> sources = sourcesFor(folder, names, result);
    // No file to pack: no archive, rather than an empty one.
    if (sources.isEmpty()) {
        // When missing items already failed the result, that message is kept rather than the
        // generic one.
        if (result.ok)
            result.fail(archiveText("There was nothing to pack: links, special files and empty folders are "
                                    "left out of an archive."));
        return result;
    }
    qint64 total = 0;
    for (const Source& s : sources)
        total += s.size;

    ZipWriter writer;
    // The archive is staged; nothing appears at archivePath until close succeeds.
    if (!writer.create(archivePath, StagedFile::Existing::Keep)) {
        result.fail(writer.errorString());
        return result;
    }
    writer.setProgress(progress, total);
    for (const Source& s : sources) {
        // Unreadable files are recorded and the loop goes on. Failed means the archive cannot be
        // finished, so the run stops at once.
        switch (writer.addFile(s.path, s.entryName)) {
        case ZipWriter::Added::Yes:
            ++result.written;
            break;
        case ZipWriter::Added::Unreadable:
            result.failEntry(s.entryName, archiveText("\"%1\" could not be read.").arg(s.entryName));
            break;
        case ZipWriter::Added::Failed:
            // Taken from the writer, so the caller can tell a cancelled run from an error.
            result.cancelled = writer.cancelled();
            result.failed << s.entryName;
            result.fail(writer.errorString());
            return result;
        }
    }
    if (!writer.close())
        result.fail(writer.errorString());
    return result;
}

ArchiveResult ZipTool::zipForAttachment(const QString& folder, const QString& name,
                                        const QString& privateRoot, QString* archivePath) {
    ArchiveResult result;
    // mkdtemp rewrites the X's of templ in place, so templ afterwards holds the path of the
    // created folder.
    QByteArray templ =
        QFile::encodeName(FileOps::appendingPathComponent(privateRoot, QStringLiteral("zip-XXXXXX")));
    // mkpath comes first because mkdtemp does not create missing parents.
    if (!QDir().mkpath(privateRoot) || !mkdtemp(templ.data())) {
        result.fail(archiveText("A temporary folder for the archive could not be created."));
        return result;
    }
    const QString archive = FileOps::appendingPathComponent(
        QFile::decodeName(templ), FileOps::appendingPathExtension(name, QStringLiteral("zip")));
    // A single name means a folder's contents land at the archive root. No progress callback is
    // passed.
    result = zipItems(folder, {name}, archive);
    if (archivePath)
        *archivePath = result.ok ? archive : QString();
    // On failure the whole private folder goes, including any partial archive, and archivePath is
    // left empty.
    if (!result.ok)
        FileOps::removeRecursively(QFile::decodeName(templ));
    return result;
}

ArchiveResult ZipTool::unzipInto(const QString& archivePath, const QString& destination,
                                 const ArchiveProgress& progress) {
    ZipReader reader;
    if (!reader.open(archivePath)) {
        ArchiveResult result;
        result.fail(reader.errorString());
        return result;
    }
    return reader.extractAll(destination, true, progress);
}

ArchiveResult ZipTool::unzipBeside(const QString& archivePath, QString* createdFolder,
                                   const ArchiveProgress& progress) {
    // The unique folder name is settled before extraction, which then creates it.
    const QString destination = EntryPath::uniqueDestination(archivePath);
    ArchiveResult result = unzipInto(archivePath, destination, progress);
    if (createdFolder)
        *createdFolder = FileOps::isDirectory(destination) ? destination : QString();
    return result;
}

} // namespace arc
