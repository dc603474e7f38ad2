/*
 * Serves the browser's return from a sign-in on a loopback TCP server. Each pending connection
 * goes to serve, which waits for the request line and resolves its target against redirectUri. It
 * asks `accept` about a GET to /callback, writes a small HTML page with status 200 or 400, and
 * disconnects. The server stops listening after the first accepted return. Sockets are children of
 * this object and delete themselves once disconnected.
 */
#include "cloud/LoopbackRedirect.h"

#include <QPointer>
#include <QTcpSocket>

namespace {
// The most bytes that may arrive before the request line ends; more than this without a line break
// aborts the connection.
constexpr int kMaxHead = 16 * 1024;

// Builds a complete HTTP/1.1 answer. The text is HTML-escaped, and Content-Length counts the UTF-8
// body, so together with Connection: close the browser knows where the page ends.
QByteArray page(int status, const QByteArray& reason, const QString& text) {
    const QByteArray body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pagewick</title></head>"
        "<body><p>" +
        text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: "
           "close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
} // namespace

LoopbackRedirect::LoopbackRedirect(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, because one newConnection signal may stand for several.
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

bool LoopbackRedirect::listen(quint16 port) {
    // When the server already listens on the asked port, or on any port when 0 is asked, it is
    // kept as it is, so the redirect URI already handed out stays valid.
    if (m_server.isListening() && (port == 0 || m_server.serverPort() == port))
        return true;
    m_server.close();
    return m_server.listen(QHostAddress::LocalHost, port);
}

QUrl LoopbackRedirect::redirectUri() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(m_server.serverPort()));
}

void LoopbackRedirect::serve(QTcpSocket* socket) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // The property marks a socket that already got its page, so later bytes of the same
        // request, such as headers or a body, are ignored.
        if (socket->property("answered").toBool())
            return;
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxHead)
                socket->abort();
            return;
        }
        socket->setProperty("answered", true);
        // Only the request line matters: "GET /callback?code=..&state=.. HTTP/1.1".
        const QList<QByteArray> parts = socket->readLine(kMaxHead).trimmed().split(' ');
        const QUrl url = redirectUri().resolved(QUrl::fromEncoded(parts.value(1)));
        const bool ours = parts.value(0) == "GET" && url.path() == QLatin1String("/callback");
        // Watches whether `accept` destroys this object; the server is closed afterwards only if
        // the object still exists.
        QPointer<LoopbackRedirect> self(this);
        // Without an `accept` callback, no return is ever accepted.
        const bool accepted = ours && accept && accept(url);
        socket->write(accepted ? page(200, "OK", tr("You can close this page and go back to Pagewick."))
                               : page(400, "Bad Request", tr("This sign-in was not started by Pagewick.")));
        // disconnectFromHost waits until the pending page has been written before it closes.
        socket->disconnectFromHost();
        if (accepted && self)
            m_server.close();
    });
}
