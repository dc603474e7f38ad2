#pragma once
#include "net/ServicePublisher.h"
#include "net/WebAccessPolicy.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

struct MHD_Daemon;
struct MHD_Connection;

namespace net {

class WebConnection;
class WebRequestHandler;

// HTTP/1.1 server on the Qt event loop: the library's epoll descriptor sits on a socket
// notifier and its timeout on a timer, so every request callback runs on this thread.
// Serves static files from a document root (a folder, or a ":/" resource prefix) and hands
// the requests a WebRequestHandler claims to it. Persistent connections, single byte
// ranges, form bodies streamed to disk, idle timeouts, service publication.
class EmbeddedWebServer : public QObject {
    Q_OBJECT
  public:
    static constexpr quint16 kDefaultPort = 8080;

    explicit EmbeddedWebServer(QObject* parent = nullptr);
    ~EmbeddedWebServer() override;

    // Settings; they take effect at the next start.
    void setPort(quint16 port) { m_port = port; } // 0 picks a free port
    quint16 port() const { return m_port; }
    void setType(const QString& type) { m_type = type; }
    QString type() const { return m_type; }
    void setName(const QString& name) { m_name = name; }
    QString name() const { return m_name; }
    void setDocumentRoot(const QString& root) { m_documentRoot = root; }
    QString documentRoot() const { return m_documentRoot; }
    void setTemporaryFolder(const QString& folder) { m_temporaryFolder = folder; }
    QString temporaryFolder() const { return m_temporaryFolder; }
    void setMaxUploadBytes(qint64 bytes) { m_maxUploadBytes = bytes; }
    void setIdleTimeout(int seconds) { m_idleTimeout = seconds; }
    // Replaces the policy read from this machine's interfaces at each request.
    void setAccessPolicy(std::optional<WebAccessPolicy> policy) { m_policy = std::move(policy); }
    // Publication is skipped without a publisher.
    void setPublisher(std::unique_ptr<ServicePublisher> publisher);

    // Not owned; may be changed or cleared at any time.
    void setRequestHandler(WebRequestHandler* handler) { m_handler = handler; }
    WebRequestHandler* requestHandler() const { return m_handler; }

    bool start(QString* error = nullptr);
    // Ends every connection and withdraws the service.
    void stop();
    bool isRunning() const { return m_daemon != nullptr; }
    // The port listened on while running, the configured one otherwise.
    quint16 listeningPort() const;
    // This machine's address for browsers on the local network, empty when there is none.
    static QString hostName();

    // Library entry points (C callbacks forward here).
    int accessHandler(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                      size_t* uploadDataSize, void** requestContext);
    void requestCompleted(void** requestContext);
    void libraryMessage(const QString& text);

  private:
    void run();
    void stopNow();
    bool beginRequest(WebConnection& request);
    void finishRequest(WebConnection& request);
    void dispatch(WebConnection& request);
    void serveStatic(WebConnection& request);
    WebAccessPolicy policy();

    quint16 m_port = kDefaultPort;
    QString m_type = QStringLiteral("_http._tcp.");
    QString m_name;
    QString m_documentRoot;
    QString m_temporaryFolder;
    qint64 m_maxUploadBytes = qint64(64) * 1024 * 1024 * 1024;
    int m_idleTimeout = 60;
    std::optional<WebAccessPolicy> m_policy;
    std::optional<WebAccessPolicy> m_machinePolicy;
    QElapsedTimer m_machinePolicyAge;
    std::unique_ptr<ServicePublisher> m_publisher;
    WebRequestHandler* m_handler = nullptr;

    MHD_Daemon* m_daemon = nullptr;
    quint16 m_boundPort = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timer;
    bool m_inRun = false;
    bool m_stopRequested = false;
    QString m_lastLibraryMessage;
};

} // namespace net
