/*
 * Downloads one queue entry through the SugarSync client. loadImageFromURLAndWriteToPath checks
 * the destination, starts a transfer tied to a child object, and forwards progress to the app
 * delegate. finished is emitted once, when either a check fails or the service reports the end;
 * failure then holds the reason.
 */
#include "shell/FileDownloadWorker.h"

#include "cloud/SugarSyncConnector.h"
#include "common/ReservedFolders.h"
#include "foundation/FileOps.h"
#include "shell/MTAppDelegate.h"

using fnd::FileOps;

FileDownloadWorker::FileDownloadWorker(QObject* parent) : QObject(parent) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->initProgressBar(QStringLiteral("Preparing.."));
}

FileDownloadWorker::~FileDownloadWorker() {
    cancel();
}

// When no transfer runs, the pointer is null and deleting it does nothing.
void FileDownloadWorker::cancel() {
    // The transfer is bound to this object: it stops, removes its part file and reports nothing.
    delete connection.data();
}

void FileDownloadWorker::fail(const QString& reason) {
    failure = reason;
    // Because the signal is queued, it arrives after this call returns, so a caller that connects
    // right after starting the download still receives it.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(this); }, Qt::QueuedConnection);
}

void FileDownloadWorker::loadImageFromURLAndWriteToPath(const QUrl& url, const QString& path) {
    strWriteToPath = path;
    MTAppDelegate* app = MTAppDelegate::shared();
    SugarSyncConnector* service = app ? app->sugarSyncClient.get() : nullptr;
    // The destination comes from a remote name: the one rule for such names decides.
    const auto target = ReservedFolders::remoteTarget(FileOps::deletingLastPathComponent(path),
                                                      FileOps::lastPathComponent(path));
    // The rule must return the path unchanged; a renamed or refused target fails rather than being
    // written somewhere else.
    if (!target || *target != path) {
        fail(tr("The file cannot be saved there."));
        return;
    }
    if (!service) {
        fail(tr("SugarSync is not available."));
        return;
    }
    auto* transfer = new QObject(this);
    connection = transfer;
    service->getFileData(
        url, path, transfer,
        [this](qint64 received, qint64 total) {
            length = total;
            if (MTAppDelegate* app = MTAppDelegate::shared())
                app->showDownloadProgress(received, total);
        },
        [this, transfer](const QString& error) {
            // Deletion is deferred because this runs inside the service's own callback; an empty
            // error string marks success.
            transfer->deleteLater();
            failure = error;
            isDownloadingComplete = error.isEmpty();
            emit finished(this);
        });
}
