/*
 * Streams one GET reply into a PartFile. start opens the part and sends the request;
 * metaDataChanged records the status and the announced length; readyRead appends the bodies of
 * successful answers; and finished chooses between an error and a commit. Every end passes through
 * finish, which drops the part and emits finished. cancel instead disconnects and aborts the reply
 * without emitting anything.
 */
#include "cloud/StreamedDownload.h"

#include "cloud/PartFile.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

StreamedDownload::StreamedDownload(QNetworkAccessManager& network, const QNetworkRequest& request,
                                   const QString& destination, QObject* parent)
    : QObject(parent), m_network(network), m_request(request), m_destination(destination) {
    // With manual redirects, a 3xx answer comes back as the answer itself and then fails the 2xx
    // check.
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

StreamedDownload::~StreamedDownload() {
    // Destroying a running download aborts it and drops its part file without a report.
    cancel();
}

void StreamedDownload::start() {
    // A new part is created for each start, before the request goes out, so an unwritable
    // destination fails without any network traffic.
    m_part = std::make_unique<PartFile>(m_destination);
    QString error;
    if (!m_part->open(&error)) {
        // Told later, like any other end.
        QMetaObject::invokeMethod(
            this, [this, error] { finish(error); }, Qt::QueuedConnection);
        return;
    }
    m_reply = m_network.get(m_request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // The status and length are taken when the headers arrive, before any body bytes. Without
        // a Content-Length, m_expected stays -1 and the length check in done is skipped.
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_expected = length.isValid() ? length.toLongLong() : -1;
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &StreamedDownload::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &StreamedDownload::done);
}

void StreamedDownload::cancel() {
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        // Disconnected first, so the finished signal caused by abort never reaches done.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    m_part.reset();
}

void StreamedDownload::readBody() {
    if (!m_reply || !m_reply->isOpen())
        return;
    // Only a successful answer's body is the file.
    if (m_status < 200 || m_status > 299 || !m_writeError.isEmpty()) {
        // Bodies of non-2xx answers, and anything read after a write failure, are read and dropped
        // so the reply's buffer does not keep growing.
        m_reply->readAll();
        return;
    }
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    if (!m_part->append(data, &m_writeError)) {
        // The abort ends the transfer; done then reports m_writeError.
        m_reply->abort();
        return;
    }
    m_received += data.size();
    emit progress(m_received, m_expected);
}

void StreamedDownload::done() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Picks up body bytes that arrived together with the finished signal.
    readBody();
    m_reply = nullptr;
    // deleteLater keeps the reply valid for the error check further down.
    reply->deleteLater();
    if (!m_writeError.isEmpty()) {
        finish(m_writeError);
        return;
    }
    // A status of 0 means no HTTP answer came at all.
    if (m_status == 0) {
        finish(tr("The server could not be reached."));
        return;
    }
    if (m_status < 200 || m_status > 299) {
        finish(tr("The server refused the download (HTTP %1).").arg(m_status));
        return;
    }
    // With a known length, for example Content-Length 1000 with 800 received, a clean finish still
    // counts as cut short.
    if (reply->error() != QNetworkReply::NoError || (m_expected >= 0 && m_received != m_expected)) {
        finish(tr("The transfer was cut short."));
        return;
    }
    QString error;
    if (!m_part->commit(replaceExisting, &error)) {
        finish(error);
        return;
    }
    finish(QString());
}

void StreamedDownload::finish(const QString& error) {
    // The part is released before the report, so an uncommitted file is already gone by the time
    // `finished` is seen.
    m_part.reset();
    emit finished(error);
}
