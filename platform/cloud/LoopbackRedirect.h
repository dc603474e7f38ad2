#pragma once
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

// Receives the browser's return of a sign-in on the loopback address: one GET to
// "/callback" on a port of our own (any free one, or the one a service has registered). `accept` is asked
// about each return; the browser is told whether the sign-in went on, and listening ends with the first
// accepted one.
class LoopbackRedirect : public QObject {
    Q_OBJECT
  public:
    explicit LoopbackRedirect(QObject* parent = nullptr);

    // Listens on `port`, or on a free port for 0.
    bool listen(quint16 port = 0);
    void close() { m_server.close(); }
    bool isListening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>/callback"
    QUrl redirectUri() const;

    std::function<bool(const QUrl&)> accept;

  private:
    void serve(class QTcpSocket* socket);

    QTcpServer m_server;
};
