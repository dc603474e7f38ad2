#include "shell/FileDownloadWorker.h"

#include "cloud/HttpTransfer.h"
#include "cloud/SugarSyncConnector.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "shell/MTAppDelegate.h"

using fnd::FileOps;

FileDownloadWorker::FileDownloadWorker(QObject* parent) : QObject(parent) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->initProgressBar(QStringLiteral("Preparing.."));
}

FileDownloadWorker::~FileDownloadWorker() {
    cancel();
}

void FileDownloadWorker::cancel() {
    // A transfer destroyed is cancelled, its partial file removed, and it reports nothing.
    delete connection.data();
}

void FileDownloadWorker::fail(const QString& reason) {
    failure = reason;
    QMetaObject::invokeMethod(
        this, [this] { emit finished(this); }, Qt::QueuedConnection);
}

void FileDownloadWorker::loadImageFromURLAndWriteToPath(const QUrl& url, const QString& path) {
    strWriteToPath = path;
    MTAppDelegate* app = MTAppDelegate::shared();
    SugarSyncConnector* service = app ? app->sugarSyncClient.get() : nullptr;
    // The destination comes from a remote name: it must be a file inside the library.
    if (!FileOps::isStrictlyInside(fnd::Paths::documents(), path) || FileOps::isDirectory(path)) {
        fail(tr("The file cannot be saved there."));
        return;
    }
    if (!SugarSyncConnector::isAllowedUrl(url) || !service) {
        fail(tr("This address cannot be downloaded."));
        return;
    }
    auto* transfer = new HttpTransfer(this);
    connection = transfer;
    transfer->request = service->httpRequestFor(url);
    transfer->request.saveTo = path;
    transfer->request.stallSeconds = timeoutSeconds;
    transfer->onProgress = [this](const HttpProgress& p) {
        length = p.receiveTotal;
        if (MTAppDelegate* app = MTAppDelegate::shared())
            app->showDownloadProgress(p.received, p.receiveTotal);
    };
    transfer->onFinished = [this, transfer](const HttpResult& result) {
        transfer->deleteLater();
        if (result.ok())
            failure.clear();
        else if (!result.message.isEmpty())
            failure = result.message;
        else
            failure = tr("The server refused the download (HTTP %1).").arg(result.status);
        isDownloadingComplete = result.ok();
        emit finished(this);
    };
    transfer->start();
}
