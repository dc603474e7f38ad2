#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <memory>

// Takes a request's body as it comes, in place of the server's spool (see bodyWriter).
class FakeBodyWriter {
  public:
    virtual ~FakeBodyWriter() = default;
    virtual void write(const char* data, qint64 size) = 0;
    // The whole body has come.
    virtual void finish() {}
};

// One request as the fake server received it.
struct FakeHttpRequest {
    QByteArray method;
    QByteArray path; // without the query, still percent-encoded
    QByteArray query;
    QMap<QByteArray, QByteArray> headers;   // lower-case names
    QByteArray body;                        // small bodies
    QString bodyFile;                       // large bodies, spooled to disk (the handler may take the file)
    QString appendedTo;                     // the body went straight to the end of this file (bodyTarget)
    std::shared_ptr<FakeBodyWriter> writer; // or it went to this writer (bodyWriter)
    qint64 bodySize = 0;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonObject json() const;
};

// The answer to a request; a file body streams from disk without being read whole.
struct FakeHttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString bodyFile;
    qint64 bodyOffset = 0;  // of bodyFile
    qint64 bodyLength = -1; // -1: to the end
    // Body bytes sent before the answer stops until FakeHttpServer::release(); -1: never.
    qint64 holdAfter = -1;

    static FakeHttpResponse json(int status, const QJsonObject& object);
    static FakeHttpResponse text(int status, const QByteArray& text);
    FakeHttpResponse& header(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
};

// A small HTTP/1.1 server on the loopback address for the cloud clients' tests and the
// cloud bench: keep-alive connections, Content-Length bodies (large ones spooled to a
// folder), answers from memory or streamed from a file with flow control, and answers
// held part-way for slow-transfer tests. Lives on the thread that makes it.
class FakeHttpServer : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<FakeHttpResponse(FakeHttpRequest&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    bool listen();
    // Runs the event loop until `done` answers true or the time is up (the network works
    // meanwhile); false on time-out.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
    quint16 port() const;
    QUrl baseUrl() const;

    Handler handler;
    // Asked once the head has arrived: a file the body is appended to as it comes, or empty.
    std::function<QString(const FakeHttpRequest&)> bodyTarget;
    // Asked after that: a writer that takes the body as it comes, or none.
    std::function<std::shared_ptr<FakeBodyWriter>(const FakeHttpRequest&)> bodyWriter;
    // Bodies above this size go to a file in spoolDir (the system's temporary folder when empty).
    qint64 spoolThreshold = 1 << 20;
    QString spoolDir;

    // Lets held answers go on (to the end).
    void release();
    // Cuts every open connection, as a server that goes away would.
    void dropConnections();
    int heldCount() const { return m_held; }
    int requestCount() const { return m_requests; }

  signals:
    void held();

  private:
    class Connection;
    friend class Connection;
    QTcpServer m_server;
    QSet<Connection*> m_connections;
    int m_held = 0;
    int m_requests = 0;
};
