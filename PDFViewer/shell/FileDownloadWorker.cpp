#include "shell/FileDownloadWorker.h"

#include "cloud/StreamedDownload.h"
#include "cloud/SugarSyncConnector.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "shell/MTAppDelegate.h"

#include <QNetworkAccessManager>

using fnd::FileOps;

FileDownloadWorker::FileDownloadWorker(QObject* parent) : QObject(parent) {
    if (MTAppDelegate* app = MTAppDelegate::shared())
        app->initProgressBar(QStringLiteral("Preparing.."));
}

FileDownloadWorker::~FileDownloadWorker() {
    cancel();
}

void FileDownloadWorker::cancel() {
    if (connection) {
        connection->cancel();
        delete connection.data();
    }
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
    QNetworkRequest request = service->requestFor(url);
    request.setTransferTimeout(timeoutMs);
    auto* download = new StreamedDownload(service->network(), request, path, this);
    // The queue skips a destination that exists; one that appears meanwhile is kept too.
    download->replaceExisting = false;
    connection = download;
    connect(download, &StreamedDownload::progress, this, [this](qint64 received, qint64 expected) {
        length = expected;
        if (MTAppDelegate* app = MTAppDelegate::shared())
            app->showDownloadProgress(received, expected);
    });
    connect(download, &StreamedDownload::finished, this, [this, download](const QString& error) {
        download->deleteLater();
        failure = error;
        isDownloadingComplete = error.isEmpty();
        emit finished(this);
    });
    download->start();
}
