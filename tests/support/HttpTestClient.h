#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTcpSocket>
#include <memory>

// One answer as the client saw it.
struct HttpTestReply {
    int status = 0;                       // 0: no answer (timeout or connection closed first)
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// A small HTTP/1.1 client over a real socket to the loopback address, for crafted
// requests (paths sent exactly as written, odd headers). Spins the event loop while it
// waits, so a server on this thread keeps working. Keeps its connection between requests.
class HttpTestClient {
  public:
    explicit HttpTestClient(quint16 port, QByteArray host = {});

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Sent with every POST, as the page does, unless the caller gives it with an empty
    // value (then it is left out).
    static inline const QPair<QByteArray, QByteArray> kPageHeader = {"X-Requested-With", "XMLHttpRequest"};
    HttpTestReply get(const QByteArray& path, const Headers& headers = {});
    HttpTestReply head(const QByteArray& path);
    HttpTestReply post(const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
                       const Headers& headers = {});
    HttpTestReply request(const QByteArray& method, const QByteArray& path, const Headers& headers = {},
                          const QByteArray& body = {});
    // Sends bytes as they are and reads one answer.
    HttpTestReply raw(const QByteArray& bytes, bool headRequest = false);

    // Writes bytes without waiting for an answer (for bodies sent in pieces).
    bool send(const QByteArray& bytes);
    HttpTestReply readReply(bool headRequest = false);
    bool isConnected() const;
    // Waits until the server closes the connection.
    bool waitForClose(int timeoutMs);

    // A multipart/form-data body with one file part and optional text fields.
    static QByteArray multipart(const QByteArray& boundary, const QByteArray& field,
                                const QByteArray& fileName, const QByteArray& content,
                                const Headers& fields = {});

    static constexpr int kTimeoutMs = 15000;

  private:
    bool ensureConnected();

    quint16 m_port;
    QByteArray m_host;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_pending;
};
