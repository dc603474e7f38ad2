#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class StreamedDownload;

// Fetches one entry of the download queue: a GET of its address streamed into a part
// file beside the destination and moved into place when all of it has come with an
// answer in 2xx. The service's own addresses carry its sign-in; other hosts get none.
// Only HTTPS (HTTP on the loopback address) is fetched. Releasing the worker cancels it.
class FileDownloadWorker : public QObject {
    Q_OBJECT
  public:
    // Shows "Preparing.." on the shared progress bar.
    explicit FileDownloadWorker(QObject* parent = nullptr);
    ~FileDownloadWorker() override;

    void loadImageFromURLAndWriteToPath(const QUrl& url, const QString& path);
    void cancel();

    QPointer<StreamedDownload> connection;
    // The announced length; -1 when the server gives none.
    qint64 length = -1;
    QString strWriteToPath;
    bool isDownloadingComplete = false;
    // Why the entry failed, empty after success.
    QString failure;

    // A transfer silent for this long fails.
    static inline int timeoutMs = 60000;

  signals:
    // The end of the transfer, successful or not (see isDownloadingComplete and failure).
    void finished(FileDownloadWorker* worker);

  private:
    void fail(const QString& reason);
};
