#pragma once
#include "net/ServicePublisher.h"
#include "net/WebAccessPolicy.h"

#include <QElapsedTimer>
#include <QHash>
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
    // Every POST must carry this header with this value; the page's own requests set it.
    // A browser sends it cross-site only after a preflight, which this server never grants.
    static constexpr const char* kRequestHeader = "X-Requested-With";
    static constexpr const char* kRequestHeaderValue = "XMLHttpRequest";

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
    // A request's headers must be complete this long after its first byte arrived.
    void setHeaderDeadline(double seconds) { m_headerDeadline = seconds; }
    void setMaxConnectionsPerPeer(unsigned count) { m_maxConnectionsPerPeer = count; }
    // Uploads never leave less than this free on the temporary folder's file system.
    void setFreeSpaceMargin(qint64 bytes) { m_freeSpaceMargin = bytes; }
    qint64 freeSpaceMargin() const { return m_freeSpaceMargin; }
    // Free bytes on the file system holding a folder; tests replace it.
    std::function<qint64(const QString& folder)> freeSpace;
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
    void requestCompleted(MHD_Connection* connection, void** requestContext);
    void connectionStarted(MHD_Connection* connection);
    void connectionClosed(MHD_Connection* connection);
    void libraryMessage(const QString& text);

  protected:
    bool event(QEvent* e) override;

  private:
    struct WakeTarget;
    void run();
    // A request waits (its connection is suspended) until its upload has room or is written.
    void suspend(WebConnection& request);
    void resume(quint64 serial);
    void stopNow();
    bool beginRequest(WebConnection& request);
    void finishRequest(WebConnection& request);
    void dispatch(WebConnection& request);
    void serveStatic(WebConnection& request);
    WebAccessPolicy policy();
    bool hasRoomFor(qint64 bytes) const;
    void enforceHeaderDeadlines();

    // A connection waiting for the headers of its next request: bytes received by then,
    // and when the first byte of that request was seen.
    struct HeaderWatch {
        int fd = -1;
        bool waiting = true;
        quint64 bytesBefore = 0;
        double firstByteAt = -1;
    };

    quint16 m_port = kDefaultPort;
    QString m_type = QStringLiteral("_http._tcp.");
    QString m_name;
    QString m_documentRoot;
    QString m_temporaryFolder;
    qint64 m_maxUploadBytes = qint64(64) * 1024 * 1024 * 1024;
    int m_idleTimeout = 60;
    double m_headerDeadline = 10;
    unsigned m_maxConnectionsPerPeer = 16;
    qint64 m_freeSpaceMargin = qint64(64) * 1024 * 1024;
    QHash<MHD_Connection*, HeaderWatch> m_watches;
    QHash<quint64, MHD_Connection*> m_suspended;
    quint64 m_lastSerial = 0;
    std::shared_ptr<WakeTarget> m_wakeTarget;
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
