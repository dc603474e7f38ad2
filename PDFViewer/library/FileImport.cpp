#include "library/FileImport.h"

#include "foundation/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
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

FileImport::Result FileImport::copyInto(const QString& source, const QString& folder) {
    Result result;
    result.error = problemWith(source);
    if (!result.error.isEmpty())
        return result;
    if (!QDir().mkpath(folder)) {
        result.error =
            QStringLiteral("The folder \"%1\" could not be made.").arg(FileOps::lastPathComponent(folder));
        return result;
    }
    // The link a file may have been handed over as is followed once, here.
    const QString real = QFileInfo(source).canonicalFilePath();
    const QString staged = FileOps::appendingPathComponent(
        folder, QStringLiteral(".pagewick-import-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!FileOps::copyRecursively(real, staged, &result.error)) {
        FileOps::removeRecursively(staged);
        return result;
    }
    const auto target =
        FileOps::childPath(folder, FileOps::firstFreeName(folder, QFileInfo(source).fileName()));
    if (!target) {
        FileOps::removeRecursively(staged);
        result.error = QStringLiteral("The name \"%1\" cannot be used.").arg(QFileInfo(source).fileName());
        return result;
    }
    if (!FileOps::moveWithoutReplacing(staged, *target, &result.error)) {
        FileOps::removeRecursively(staged);
        return result;
    }
    result.ok = true;
    result.storedAs = *target;
    result.error.clear();
    return result;
}

bool FileImport::start(const QString& source, const QString& folder, QObject* receiver,
                       std::function<void(const Result&)> done) {
    const QFileInfo info(source);
    if (!problemWith(source).isEmpty() || info.size() < kLargeFile) {
        done(copyInto(source, folder));
        return false;
    }
    QPointer<QObject> guard(receiver);
    QThread* worker = QThread::create([source, folder, guard, done = std::move(done)] {
        const Result result = copyInto(source, folder);
        // Back on the GUI thread, where the receiver is known to be alive or gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result] {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return true;
}
