/*
 * Speaks HTTP/1.1 over one QTcpSocket. request builds the request text, raw sends it and reads the
 * answer, and readReply parses the headers and a body bounded by Content-Length or by the
 * connection closing. Every wait spins the event loop and is bounded by kTimeoutMs. Bytes read
 * past one answer stay in m_pending for the next readReply, and a lost connection is replaced by a
 * fresh socket on the next send.
 */
#include "support/HttpTestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTest>

HttpTestClient::HttpTestClient(quint16 port, QByteArray host)
    : m_port(port), m_host(host.isEmpty() ? "127.0.0.1:" + QByteArray::number(port) : std::move(host)) {}

bool HttpTestClient::isConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool HttpTestClient::ensureConnected() {
    if (isConnected())
        return true;
    // A fresh socket with an empty buffer means leftover bytes of the old connection cannot pass
    // for the next answer.
    m_socket = std::make_unique<QTcpSocket>();
    m_pending.clear();
    m_socket->connectToHost(QHostAddress::LocalHost, m_port);
    // Stops waiting on either outcome, so a refused connection fails at once instead of running
    // out the timeout.
    return QTest::qWaitFor(
               [&] {
                   return m_socket->state() == QAbstractSocket::ConnectedState ||
                          m_socket->state() == QAbstractSocket::UnconnectedState;
               },
               kTimeoutMs) &&
           isConnected();
}

bool HttpTestClient::send(const QByteArray& bytes) {
    if (!ensureConnected())
        return false;
    m_socket->write(bytes);
    return QTest::qWaitFor([&] { return m_socket->bytesToWrite() == 0 || !isConnected(); }, kTimeoutMs) &&
           isConnected();
}

bool HttpTestClient::waitForClose(int timeoutMs) {
    if (!m_socket)
        return true;
    return QTest::qWaitFor([&] { return m_socket->state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

HttpTestReply HttpTestClient::readReply(bool headRequest) {
    HttpTestReply reply;
    if (!m_socket)
        return reply;
    QByteArray& buf = m_pending;
    QDeadlineTimer deadline(kTimeoutMs);
    // Reads what has arrived, lets the event loop run for up to 20 ms while the socket is open and
    // time is left, then reads again.
    auto pump = [&] {
        buf += m_socket->readAll();
        if (!deadline.hasExpired() && m_socket->state() != QAbstractSocket::UnconnectedState)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        buf += m_socket->readAll();
    };
    qsizetype headerEnd = -1;
    while ((headerEnd = buf.indexOf("\r\n\r\n")) < 0) {
        // Gives up with status 0 on timeout, or when the peer has closed and nothing is left to
        // read.
        if (deadline.hasExpired() ||
            (m_socket->state() == QAbstractSocket::UnconnectedState && !m_socket->bytesAvailable()))
            return reply;
        pump();
    }
    // Split lines are trimmed, so "HTTP/1.1 404 Not Found\r" yields status 404 from its second
    // word. Header names are lower-cased, and a line with no name before ':' is skipped.
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    buf.remove(0, headerEnd + 4);
    const int status = statusLine.value(1).toInt();
    bool hasLength = false;
    const qint64 length = reply.header("Content-Length").toLongLong(&hasLength);
    // These answers carry no body whatever Content-Length says, so reading stops at the headers.
    if (headRequest || status == 204 || status == 304) {
        reply.status = status;
        return reply;
    }
    if (hasLength) {
        while (buf.size() < length) {
            if (deadline.hasExpired() ||
                (m_socket->state() == QAbstractSocket::UnconnectedState && !m_socket->bytesAvailable()))
                return reply;
            pump();
        }
        // Example: with "Content-Length: 5" and "helloHTTP/1.1 …" buffered, the body is "hello"
        // and the rest is kept for the next readReply.
        reply.body = buf.left(length);
        buf.remove(0, length);
        // The server closes after this answer: the next request must not race that close on
        // the old connection, so it gets a new one.
        if (reply.header("Connection").toLower() == "close") {
            m_socket->abort();
            buf.clear();
        }
    } else {
        // Without a length, the body runs until the server closes or the deadline passes.
        while (m_socket->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
            pump();
        reply.body = buf;
        buf.clear();
    }
    reply.status = status;
    return reply;
}

HttpTestReply HttpTestClient::raw(const QByteArray& bytes, bool headRequest) {
    // Even when the send fails, an answer the server already wrote before closing is still read.
    if (!send(bytes) && !(m_socket && m_socket->bytesAvailable()))
        return {};
    return readReply(headRequest);
}

HttpTestReply HttpTestClient::request(const QByteArray& method, const QByteArray& path,
                                      const Headers& headers, const QByteArray& body) {
    QByteArray req = method + ' ' + path + " HTTP/1.1\r\n";
    bool hasHost = false, hasPageHeader = false;
    for (const auto& h : headers) {
        hasHost = hasHost || h.first.toLower() == "host";
        hasPageHeader = hasPageHeader || h.first.toLower() == kPageHeader.first.toLower();
        // A page header given with an empty value counts as present but is not written, which
        // leaves it out of a POST.
        if (!h.second.isEmpty() || h.first.toLower() != kPageHeader.first.toLower())
            req += h.first + ": " + h.second + "\r\n";
    }
    if (!hasHost)
        req += "Host: " + m_host + "\r\n";
    if (!hasPageHeader && method == "POST")
        req += kPageHeader.first + ": " + kPageHeader.second + "\r\n";
    // A POST always states its length, "Content-Length: 0" when empty; other methods state it only
    // when they carry a body.
    if (!body.isEmpty() || method == "POST")
        req += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    req += "\r\n" + body;
    return raw(req, method == "HEAD");
}

HttpTestReply HttpTestClient::get(const QByteArray& path, const Headers& headers) {
    return request("GET", path, headers);
}

HttpTestReply HttpTestClient::head(const QByteArray& path) {
    return request("HEAD", path);
}

HttpTestReply HttpTestClient::post(const QByteArray& path, const QByteArray& contentType,
                                   const QByteArray& body, const Headers& headers) {
    Headers all = headers;
    // Appended after the caller's headers, so a Content-Type the caller gave is sent as well.
    all.append({"Content-Type", contentType});
    return request("POST", path, all, body);
}

QByteArray HttpTestClient::multipart(const QByteArray& boundary, const QByteArray& field,
                                     const QByteArray& fileName, const QByteArray& content,
                                     const Headers& fields) {
    QByteArray body;
    for (const auto& f : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.first + "\"\r\n\r\n" +
                f.second + "\r\n";
    // The file part comes after all text fields, and the closing boundary ends with "--".
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" +
            fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" +
            boundary + "--\r\n";
    return body;
}
