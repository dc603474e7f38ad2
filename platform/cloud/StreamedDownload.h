#pragma once
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class PartFile;
class QNetworkAccessManager;

// One GET streamed into a part file beside its destination and moved into place once the
// whole body has come with an answer in 2xx. Any other answer, a cut or timed-out
// transfer, or a failed write leaves the destination as it was. Redirects are not followed.
class StreamedDownload : public QObject {
    Q_OBJECT
  public:
    StreamedDownload(QNetworkAccessManager& network, const QNetworkRequest& request,
                     const QString& destination, QObject* parent = nullptr);
    ~StreamedDownload() override;

    // An existing file at the destination is replaced (default) or kept, failing the download.
    bool replaceExisting = true;

    void start();
    // Stops the transfer; `finished` is not emitted afterwards.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }
    // The answer's status (0 before it or without one), bytes so far, and the length
    // announced (-1 when unknown).
    int status() const { return m_status; }
    qint64 received() const { return m_received; }
    qint64 expected() const { return m_expected; }

  signals:
    void progress(qint64 received, qint64 expected);
    // `error` is empty on success.
    void finished(const QString& error);

  private:
    void readBody();
    void done();
    void finish(const QString& error);

    QNetworkAccessManager& m_network;
    QNetworkRequest m_request;
    QString m_destination;
    std::unique_ptr<PartFile> m_part;
    QPointer<QNetworkReply> m_reply;
    QString m_writeError;
    int m_status = 0;
    qint64 m_received = 0;
    qint64 m_expected = -1;
};
