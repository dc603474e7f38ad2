#include "library/FileImport.h"

#include "foundation/FileOps.h"

#include "foundation/Background.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

using fnd::FileOps;

QString FileImport::problemWith(const QString& source) {
    const QFileInfo info(source);
    if (!info.exists())
        return QStringLiteral("\"%1\" no longer exists.").arg(info.fileName());
    if (!info.isFile())
        return QStringLiteral("\"%1\" is not a regular file.").arg(info.fileName());
    if (!info.isReadable())
        return QStringLiteral("\"%1\" cannot be read.").arg(info.fileName());
    return {};
}

namespace {
const QString kStagingPrefix = QStringLiteral(".pagewick-import-");

// The copy under a hidden name in `folder`; the only part that may run on a worker thread.
FileImport::Result stage(const QString& source, const QString& folder) {
    FileImport::Result result;
    // The link a file may have been handed over as is followed once, here.
    const QString real = QFileInfo(source).canonicalFilePath();
    const QString staged = FileOps::appendingPathComponent(
        folder, kStagingPrefix + QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!FileOps::copyRecursively(real, staged, &result.error)) {
        FileOps::removeRecursively(staged);
        return result;
    }
    result.ok = true;
    result.storedAs = staged;
    return result;
}

// Gives the complete copy the first free form of the source's name (GUI thread).
FileImport::Result place(const FileImport::Result& staged, const QString& source, const QString& folder) {
    if (!staged.ok)
        return staged;
    FileImport::Result result;
    const QString name = QFileInfo(source).fileName();
    const auto target = FileOps::childPath(folder, FileOps::firstFreeName(folder, name));
    if (!target)
        result.error = QStringLiteral("The name \"%1\" cannot be used.").arg(name);
    else if (FileOps::moveWithoutReplacing(staged.storedAs, *target, &result.error))
        result = {true, *target, {}};
    if (!result.ok)
        FileOps::removeRecursively(staged.storedAs);
    return result;
}

// Checks the source and makes the folder; an empty answer means the copy may start.
QString prepare(const QString& source, const QString& folder) {
    if (const QString problem = FileImport::problemWith(source); !problem.isEmpty())
        return problem;
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder \"%1\" could not be made.").arg(FileOps::lastPathComponent(folder));
    return {};
}
} // namespace

void FileImport::start(const QString& source, const QString& folder, QObject* receiver,
                       std::function<void(const Result&)> done) {
    if (const QString problem = prepare(source, folder); !problem.isEmpty()) {
        done(Result{false, {}, problem});
        return;
    }
    // The name is chosen back on the GUI thread, where the folder's names are decided; a copy
    // whose receiver has gone is still placed whole.
    QPointer<QObject> guard(receiver);
    fnd::Background::run(
        QCoreApplication::instance(), [source, folder] { return stage(source, folder); },
        [source, folder, guard, done = std::move(done)](const Result& staged) {
            const Result result = place(staged, source, folder);
            if (guard)
                done(result);
        });
}

void FileImport::removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({kStagingPrefix + QLatin1Char('*')},
                                             QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System))
        FileOps::removeRecursively(dir.filePath(name));
}
