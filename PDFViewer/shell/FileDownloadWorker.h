#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// Fetches one entry of the download queue through the SugarSync client: a GET of its
// address (only one of the service's own, with its sign-in, renewed once when refused)
// streamed into a part file beside the destination and moved into place when all of it
// has come. The destination must be a name the library takes from a server. Releasing or
// cancelling the worker stops the transfer and removes the part file.
class FileDownloadWorker : public QObject {
    Q_OBJECT
  public:
    // Shows "Preparing.." on the shared progress bar.
    explicit FileDownloadWorker(QObject* parent = nullptr);
    ~FileDownloadWorker() override;

    void loadImageFromURLAndWriteToPath(const QUrl& url, const QString& path);
    void cancel();

    // The transfer in progress (it stops when this goes); none after it finished.
    QPointer<QObject> connection;
    // The announced length; -1 when the server gives none.
    qint64 length = -1;
    QString strWriteToPath;
    bool isDownloadingComplete = false;
    // Why the entry failed, empty after success.
    QString failure;

  signals:
    // The end of the transfer, successful or not (see isDownloadingComplete and failure).
    void finished(FileDownloadWorker* worker);

  private:
    void fail(const QString& reason);
};
