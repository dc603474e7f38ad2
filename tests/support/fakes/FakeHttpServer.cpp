/*
 * Serves HTTP/1.1 on loopback for tests. Each accepted socket gets a Connection that parses the
 * head and routes the body to a writer, an appended file, a temporary spool file or memory. Once
 * the body is complete it calls the server's handler, then streams the answer from memory or a
 * file. A Connection cycles through Head, Body and Answering and back to Head, so requests on one
 * keep-alive socket are answered strictly in turn. Writing pauses at a high-water mark and resumes
 * on bytesWritten. An answer with holdAfter stops at that byte count and counts in m_held until
 * release() or disconnect.
 */
#include "support/fakes/FakeHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <memory>

namespace {
// Largest slice queued per write, so a file answer is read piece by piece and never loaded whole.
constexpr qint64 kChunk = 256 * 1024;
// writeMore stops queuing once this many bytes wait unsent in the socket, and continues on the
// next bytesWritten signal.
constexpr qint64 kHighWater = 1024 * 1024;

// Only the status-line text; the numeric code is sent as given, so an unlisted code still works
// and just gets the generic phrase.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
} // namespace

QJsonObject FakeHttpRequest::json() const {
    // A body that is empty, not JSON, or not a JSON object gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

FakeHttpResponse FakeHttpResponse::json(int status, const QJsonObject& object) {
    FakeHttpResponse r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    r.header("Content-Type", "application/json");
    return r;
}

FakeHttpResponse FakeHttpResponse::text(int status, const QByteArray& text) {
    FakeHttpResponse r;
    r.status = status;
    r.body = text;
    r.header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

// One client connection: reads a request, answers it, and waits for the next.
class FakeHttpServer::Connection : public QObject {
  public:
    // Parented to the server so it is deleted with it at the latest; the socket becomes this
    // object's child and goes when the Connection goes.
    Connection(FakeHttpServer& server, QTcpSocket* socket)
        : QObject(&server), m_server(server), m_socket(socket) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { writeMore(); });
        // A client that disconnects while held must take its hold out of the server's count, or
        // heldCount would stay raised.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            if (m_holding)
                --m_server.m_held;
            m_holding = false;
            deleteLater();
        });
        server.m_connections.insert(this);
    }
    ~Connection() override { m_server.m_connections.remove(this); }

    // Clearing holdAfter lets writeMore run to the end of the answer instead of stopping at the
    // same byte again.
    void release() {
        if (!m_holding)
            return;
        m_holding = false;
        m_response.holdAfter = -1;
        writeMore();
    }

  private:
    enum class State { Head, Body, Answering };

    // Bytes that arrive during Answering stay in the socket; writeMore calls back here once the
    // answer is fully queued.
    void readMore() {
        if (m_state == State::Answering)
            return; // the next request waits until this answer is out
        m_buffer += m_socket->readAll();
        if (m_state == State::Head) {
            // The head is complete only at the blank line; until then bytes just accumulate, and
            // the four separator bytes are dropped with the head.
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            parseHead(m_buffer.left(end));
            m_buffer.remove(0, end + 4);
            m_state = State::Body;
            // A missing or non-numeric Content-Length gives 0, so the request dispatches at once
            // with an empty body.
            m_left = m_request.header("content-length").toLongLong();
            // A client that waits to be asked for the body is asked at once.
            if (m_left > 0 && m_request.header("expect").toLower() == "100-continue")
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_request.bodySize = m_left;
            // The writer is asked for only when bodyTarget names no file. The order of precedence
            // is writer, then target file, then spool, then memory.
            const QString target = m_server.bodyTarget ? m_server.bodyTarget(m_request) : QString();
            if (target.isEmpty() && m_server.bodyWriter)
                m_request.writer = m_server.bodyWriter(m_request);
            if (m_request.writer) {
                // It takes the body.
            } else if (!target.isEmpty()) {
                auto file = std::make_unique<QFile>(target);
                // If the target cannot be opened, neither sink nor spool is set and the body
                // collects in memory instead.
                if (file->open(QIODevice::Append)) {
                    m_sink = std::move(file);
                    m_request.appendedTo = target;
                }
            } else if (m_left > m_server.spoolThreshold) {
                const QString dir = m_server.spoolDir.isEmpty() ? QDir::tempPath() : m_server.spoolDir;
                m_spool = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/spool-XXXXXX"));
                m_spool->open();
            }
        }
        if (m_state == State::Body) {
            // Takes no more than the declared length, so bytes of a pipelined next request remain
            // in m_buffer for the next head.
            const qint64 n = std::min<qint64>(m_left, m_buffer.size());
            if (m_request.writer)
                m_request.writer->write(m_buffer.constData(), n);
            else if (m_sink)
                m_sink->write(m_buffer.constData(), n);
            else if (m_spool)
                m_spool->write(m_buffer.constData(), n);
            else
                m_request.body += m_buffer.left(n);
            m_buffer.remove(0, n);
            m_left -= n;
            if (m_left > 0)
                return;
            // Also reached straight from the head when the length is 0, as for a GET.
            dispatch();
        }
    }

    void parseHead(const QByteArray& head) {
        m_request = FakeHttpRequest();
        // Splitting on LF and trimming drops the CR. A header line without a colon, or starting
        // with one, is ignored, and a repeated name keeps its last value.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        m_request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        // The target "/a?b=1" gives path "/a" and query "b=1"; without '?' the query is empty.
        m_request.path = q < 0 ? target : target.left(q);
        m_request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                m_request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }

    void dispatch() {
        // Closes whatever took the body before the handler runs, so the handler sees a complete,
        // flushed file or writer.
        ++m_server.m_requests;
        m_sink.reset();
        if (m_request.writer)
            m_request.writer->finish();
        if (m_spool) {
            m_spool->close();
            // Auto-removal is turned off so the file outlives the QTemporaryFile object; a handler
            // keeps it by moving it and clearing bodyFile.
            m_spool->setAutoRemove(false);
            m_request.bodyFile = m_spool->fileName();
            m_spool.reset();
        }
        m_response =
            m_server.handler ? m_server.handler(m_request) : FakeHttpResponse::text(404, "no handler");
        // A spooled body the handler did not take is not kept.
        if (!m_request.bodyFile.isEmpty())
            QFile::remove(m_request.bodyFile);
        m_state = State::Answering;
        m_sent = 0;
        qint64 length = m_response.body.size();
        // A file answer sends bodyLength bytes from bodyOffset, or the rest of the file. A file
        // that cannot be opened turns the answer into a 500.
        if (!m_response.bodyFile.isEmpty()) {
            m_file = std::make_unique<QFile>(m_response.bodyFile);
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_file.reset();
                m_response = FakeHttpResponse::text(500, "body file missing");
                length = m_response.body.size();
            } else {
                m_file->seek(m_response.bodyOffset);
                length = m_response.bodyLength >= 0 ? m_response.bodyLength
                                                    : m_file->size() - m_response.bodyOffset;
            }
        }
        m_length = length;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' +
                          reasonPhrase(m_response.status) + "\r\n";
        for (const auto& [name, value] : std::as_const(m_response.headers))
            head += name + ": " + value + "\r\n";
        // Content-Length always comes last, from the computed length, after any headers the
        // handler set.
        head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        m_socket->write(head);
        writeMore();
    }

    void writeMore() {
        if (m_state != State::Answering || m_holding)
            return;
        while (m_sent < m_length && m_socket->bytesToWrite() < kHighWater) {
            qint64 n = std::min(kChunk, m_length - m_sent);
            // With holdAfter 100 and a 1 MiB file, the loop sends 100 bytes; on the next pass
            // m_sent equals 100 and the answer holds.
            if (m_response.holdAfter >= 0) {
                if (m_sent >= m_response.holdAfter) {
                    m_holding = true;
                    ++m_server.m_held;
                    emit m_server.held();
                    return;
                }
                n = std::min(n, m_response.holdAfter - m_sent);
            }
            QByteArray data = m_file ? m_file->read(n) : m_response.body.mid(m_sent, n);
            // A file shorter than the announced length aborts the connection rather than sending a
            // short body under the promised length.
            if (data.isEmpty()) {
                m_socket->abort();
                return;
            }
            m_socket->write(data);
            m_sent += data.size();
        }
        if (m_sent < m_length)
            return;
        // The answer is fully queued, so the connection returns to Head and starts on any request
        // already buffered or waiting on the socket.
        m_file.reset();
        m_state = State::Head;
        m_request = FakeHttpRequest();
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
            readMore();
    }

    FakeHttpServer& m_server;
    QTcpSocket* m_socket;
    State m_state = State::Head;
    QByteArray m_buffer;
    FakeHttpRequest m_request;
    FakeHttpResponse m_response;
    std::unique_ptr<QTemporaryFile> m_spool;
    std::unique_ptr<QFile> m_sink;
    std::unique_ptr<QFile> m_file;
    qint64 m_left = 0, m_sent = 0, m_length = 0;
    bool m_holding = false;

    friend class FakeHttpServer;
};

// Every pending socket gets its own Connection, which registers itself in m_connections.
FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            new Connection(*this, socket);
    });
}

FakeHttpServer::~FakeHttpServer() {
    // Connections take themselves off the list as they go, so they must go first.
    const auto connections = m_connections;
    for (Connection* c : connections)
        delete c;
}

// Also delivers deferred deletes on each pass, so Connections that called deleteLater are gone
// before done is asked again.
bool FakeHttpServer::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool FakeHttpServer::listen() {
    // Port 0 lets the system choose a free port; port() and baseUrl() read it back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeHttpServer::port() const {
    return m_server.serverPort();
}

QUrl FakeHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeHttpServer::release() {
    // Works on a copy of the set. m_held is lowered here because Connection::release only clears
    // the connection's own flag.
    const auto connections = m_connections;
    for (Connection* c : connections) {
        if (c->m_holding)
            --m_held;
        c->release();
    }
}

// Works on a copy of the set, since aborting a socket can lead its Connection to delete itself.
void FakeHttpServer::dropConnections() {
    const auto connections = m_connections;
    for (Connection* c : connections)
        c->m_socket->abort();
}
