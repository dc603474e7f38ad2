/*
 * Runs a libmicrohttpd daemon on the Qt event loop: read readiness on the daemon's epoll
 * descriptor and a single-shot timer both call run(), which calls MHD_run until no work is ready
 * at once or 4 ms have passed. The library's callbacks lead to accessHandler(), which checks
 * access in beginRequest(), streams upload bodies into a FormBody and suspends the connection
 * while the disk writer is behind or still finishing. Writer threads resume it by posting a
 * ResumeEvent through the shared WakeTarget. Requests go to the handler when it accepts them and
 * otherwise to the static file server, and a one-second check shuts connections whose request
 * headers arrive too slowly.
 */
#include "net/EmbeddedWebServer.h"

#include "foundation/Clock.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "net/DnsSdPublisher.h"
#include "net/WebConnection.h"
#include "net/WebRequestHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QStorageInfo>
#include <QUrl>

#include <microhttpd.h>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <linux/tcp.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>

namespace net {
namespace {

// Time run() keeps calling MHD_run while the library reports more work due at once.
constexpr int kRunBudgetMs = 4;
// The machine's access policy is reused for 2 s before the interfaces are read again.
constexpr qint64 kPolicyRefreshMs = 2000;
constexpr size_t kConnectionMemory = 512 * 1024;
constexpr unsigned kMaxConnections = 512;
constexpr double kDeadlineCheckSeconds = 1;

// Trampolines for the library: cls is the server passed to MHD_start_daemon with each callback.
MHD_Result onAccess(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                    const char* uploadData, size_t* uploadDataSize, void** requestContext) {
    return static_cast<EmbeddedWebServer*>(cls)->accessHandler(connection, url, method, uploadData,
                                                               uploadDataSize, requestContext)
               ? MHD_YES
               : MHD_NO;
}

void onCompleted(void* cls, MHD_Connection* connection, void** requestContext, MHD_RequestTerminationCode) {
    static_cast<EmbeddedWebServer*>(cls)->requestCompleted(connection, requestContext);
}

void onConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<EmbeddedWebServer*>(cls);
    // Any notification other than STARTED is taken as the connection closing.
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        server->connectionStarted(connection);
    else
        server->connectionClosed(connection);
}

// What the kernel has received on a connection so far: the library reads everything at
// once, so this is the only sign that a request has begun before its headers are complete.
quint64 bytesReceived(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    // A bad descriptor or a failed query reports 0, so no first byte is ever noticed for that
    // connection.
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return 0;
    return info.tcpi_bytes_received;
}

int descriptorOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info ? info->connect_fd : -1;
}

// Paths reach the handler exactly as sent: names under /files are decoded by whoever
// reads them, one piece at a time.
size_t keepEscaped(void*, MHD_Connection*, char* s) {
    // Returning the length unchanged tells the library the string is already in its final form.
    return strlen(s);
}

void onLibraryMessage(void* cls, const char* format, va_list args) {
    char line[512];
    // Longer messages are cut to 511 characters; trimmed() removes the trailing newline.
    vsnprintf(line, sizeof line, format, args);
    static_cast<EmbeddedWebServer*>(cls)->libraryMessage(QString::fromLocal8Bit(line).trimmed());
}

// Carries the serial number of a request whose upload can go on.
class ResumeEvent : public QEvent {
  public:
    static QEvent::Type kind() {
        // Registered on first use, so every ResumeEvent shares one type.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit ResumeEvent(quint64 serial) : QEvent(kind()), serial(serial) {}
    const quint64 serial;
};

const WebHeaders& pageHeaders() {
    static const WebHeaders h = {
        {"Cache-Control", "no-cache"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy", "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src "
                                    "'self'; frame-ancestors 'none'"},
    };
    return h;
}

bool respondText(WebConnection& request, int status, const QByteArray& text, WebHeaders headers = {}) {
    // Appended after any headers the caller gives, such as Allow for a 405.
    headers.emplaceBack("Content-Type", "text/plain; charset=utf-8");
    return request.respond(status, text, headers);
}

} // namespace

// Upload writers wake the server from their own threads; this outlives the server, and
// posting under its lock never reaches a server being destroyed.
struct EmbeddedWebServer::WakeTarget {
    std::mutex mutex;
    EmbeddedWebServer* server = nullptr;

    void post(quint64 serial) {
        // The lock makes posting and the destructor's clearing of server mutually exclusive, so no
        // event is posted once the pointer is cleared.
        const std::lock_guard lock(mutex);
        if (server)
            QCoreApplication::postEvent(server, new ResumeEvent(serial));
    }
};

EmbeddedWebServer::EmbeddedWebServer(QObject* parent)
    : QObject(parent), m_wakeTarget(std::make_shared<WakeTarget>()) {
    m_wakeTarget->server = this;
    m_temporaryFolder = QDir::tempPath();
    // Replaceable; when it is unset or returns -1, hasRoomFor() allows any size.
    freeSpace = [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); };
    m_publisher = std::make_unique<DnsSdPublisher>();
    // Single-shot: each run() starts it again with the library's next timeout or stops it.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &EmbeddedWebServer::run);
}

EmbeddedWebServer::~EmbeddedWebServer() {
    {
        const std::lock_guard lock(m_wakeTarget->mutex);
        // Cleared before stopNow(), so writer threads stop posting before the daemon goes away.
        m_wakeTarget->server = nullptr;
    }
    stopNow();
}

bool EmbeddedWebServer::event(QEvent* e) {
    if (e->type() != ResumeEvent::kind())
        return QObject::event(e);
    resume(static_cast<ResumeEvent*>(e)->serial);
    return true;
}

void EmbeddedWebServer::suspend(WebConnection& request) {
    // Keyed by serial rather than by connection, so a late wake-up for a request that has already
    // ended finds nothing.
    m_suspended.insert(request.serial(), request.connection());
    MHD_suspend_connection(request.connection());
}

void EmbeddedWebServer::resume(quint64 serial) {
    const auto it = m_suspended.find(serial);
    if (it == m_suspended.end())
        return;
    MHD_Connection* connection = *it;
    // Erased before resuming, so a second wake-up with the same serial does nothing.
    m_suspended.erase(it);
    MHD_resume_connection(connection);
    // A resumed connection is served only by the next MHD_run, so it is called now.
    run();
}

void EmbeddedWebServer::setPublisher(std::unique_ptr<ServicePublisher> publisher) {
    if (m_publisher)
        m_publisher->withdraw();
    m_publisher = std::move(publisher);
}

quint16 EmbeddedWebServer::listeningPort() const {
    // While running this is the port actually bound, which differs from m_port when m_port is 0
    // and the system picks one.
    return m_daemon ? m_boundPort : m_port;
}

QString EmbeddedWebServer::hostName() {
    return LocalInterfaces::preferredIPv4(LocalInterfaces::current());
}

void EmbeddedWebServer::libraryMessage(const QString& text) {
    m_lastLibraryMessage = text;
    fnd::Log::write(QStringLiteral("web server: %1").arg(fnd::Log::escaped(text)));
}

bool EmbeddedWebServer::start(QString* error) {
    if (m_daemon)
        return true;
    m_stopRequested = false;
    m_lastLibraryMessage.clear();
    // Both attempts use the same options and differ only in flags.
    auto startWith = [this](unsigned flags) {
        return MHD_start_daemon(
            flags, m_port, nullptr, nullptr, &onAccess, this, MHD_OPTION_EXTERNAL_LOGGER, &onLibraryMessage,
            this, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_UNESCAPE_CALLBACK, &keepEscaped,
            this, MHD_OPTION_NOTIFY_CONNECTION, &onConnection, this, MHD_OPTION_CONNECTION_TIMEOUT,
            unsigned(m_idleTimeout), MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
            MHD_OPTION_CONNECTION_LIMIT, kMaxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
            m_maxConnectionsPerPeer, MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
    };
    // The library sends files with sendfile only when a peer closing early cannot raise
    // SIGPIPE; a write to a closed socket then just fails.
    ::signal(SIGPIPE, SIG_IGN);
    const unsigned base = MHD_USE_EPOLL | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME;
    // First one socket for IPv6 and IPv4; where that cannot start, IPv4 alone.
    m_daemon = startWith(base | MHD_USE_DUAL_STACK);
    if (!m_daemon)
        m_daemon = startWith(base);
    if (!m_daemon) {
        if (error) {
            // The reason comes from the last message the library logged while starting.
            if (m_lastLibraryMessage.contains(QLatin1String("in use"), Qt::CaseInsensitive))
                *error = QStringLiteral("Port %1 is in use by another program.").arg(m_port);
            else if (m_lastLibraryMessage.isEmpty())
                *error = QStringLiteral("Nothing can listen on port %1.").arg(m_port);
            else
                *error = QStringLiteral("Nothing can listen on port %1 (%2).")
                             .arg(m_port)
                             .arg(m_lastLibraryMessage);
        }
        return false;
    }
    const MHD_DaemonInfo* portInfo = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_boundPort = portInfo ? portInfo->port : m_port;
    const MHD_DaemonInfo* epoll = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_EPOLL_FD);
    // The epoll descriptor becomes readable whenever any of the daemon's sockets has events.
    m_notifier = std::make_unique<QSocketNotifier>(epoll->epoll_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &EmbeddedWebServer::run);

    if (m_publisher && !m_name.isEmpty()) {
        QString why;
        // A failed publication is only logged; the server still runs.
        if (!m_publisher->publish(m_type, m_name, m_boundPort, &why))
            fnd::Log::write(QStringLiteral("Service \"%1\" is not published: %2").arg(m_name, why));
    }
    fnd::RunLoop::every(this, kDeadlineCheckSeconds, [this] { enforceHeaderDeadlines(); });
    // Serves anything already pending and arms the timer.
    run();
    return true;
}

void EmbeddedWebServer::stop() {
    // Stopping from inside a request callback waits until the library returns.
    if (m_inRun) {
        // run() calls stopNow() once MHD_run has returned.
        m_stopRequested = true;
        return;
    }
    stopNow();
}

void EmbeddedWebServer::stopNow() {
    m_stopRequested = false;
    m_timer.stop();
    // Ends the deadline check started in start().
    fnd::RunLoop::cancel(this);
    m_notifier.reset();
    if (m_publisher)
        m_publisher->withdraw();
    // The library must not be stopped with a connection suspended.
    for (MHD_Connection* connection : std::as_const(m_suspended))
        MHD_resume_connection(connection);
    m_suspended.clear();
    if (m_daemon) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
    m_watches.clear();
}

void EmbeddedWebServer::connectionStarted(MHD_Connection* connection) {
    // Each connection gets a watch on its descriptor; accessHandler() stops it when a request
    // begins and requestCompleted() arms it again for the next request.
    m_watches.insert(connection, HeaderWatch{descriptorOf(connection)});
}

void EmbeddedWebServer::connectionClosed(MHD_Connection* connection) {
    m_watches.remove(connection);
}

void EmbeddedWebServer::enforceHeaderDeadlines() {
    const double now = fnd::Clock::monotonic();
    bool closed = false;
    for (HeaderWatch& watch : m_watches) {
        if (!watch.waiting)
            continue;
        // The deadline counts from the first new byte noticed by a check, not from the
        // connection's start, so an idle keep-alive connection is left to the library's idle
        // timeout. With a deadline of 10 and a first byte noticed at 100, the check at 110 or
        // later shuts it.
        if (watch.firstByteAt < 0) {
            if (bytesReceived(watch.fd) > watch.bytesBefore)
                watch.firstByteAt = now;
            continue;
        }
        if (now - watch.firstByteAt >= m_headerDeadline) {
            // The library closes the connection when it sees the socket shut.
            ::shutdown(watch.fd, SHUT_RDWR);
            watch.waiting = false;
            closed = true;
        }
    }
    if (closed) {
        fnd::Log::write(
            QStringLiteral("web server: closed a connection whose request headers came too slowly"));
        // Lets the library notice the shut sockets now rather than at its next timeout.
        run();
    }
}

bool EmbeddedWebServer::hasRoomFor(qint64 bytes) const {
    const qint64 free = freeSpace ? freeSpace(m_temporaryFolder) : -1;
    // With 100 MB free and a 50 MB margin, a 60 MB upload is refused and a 40 MB one allowed.
    return free < 0 || free - bytes >= m_freeSpaceMargin;
}

void EmbeddedWebServer::run() {
    // Callbacks run inside MHD_run, and a nested call from them returns here.
    if (!m_daemon || m_inRun)
        return;
    QElapsedTimer budget;
    budget.start();
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    bool haveTimeout = false;
    do {
        // Set around MHD_run so that stop() from a callback only asks for stopping.
        m_inRun = true;
        MHD_run(m_daemon);
        m_inRun = false;
        if (m_stopRequested) {
            stopNow();
            return;
        }
        haveTimeout = MHD_get_timeout(m_daemon, &timeout) == MHD_YES;
        // Work that is ready at once (sends that did not block) continues here for a few
        // milliseconds, then the loop gets its turn.
    } while (haveTimeout && timeout == 0 && budget.elapsed() < kRunBudgetMs);
    if (haveTimeout)
        m_timer.start(int(qMin<MHD_UNSIGNED_LONG_LONG>(timeout, 60 * 1000)));
    else
        m_timer.stop();
}

WebAccessPolicy EmbeddedWebServer::policy() {
    // A policy that has been set takes precedence over the machine's.
    if (m_policy)
        return *m_policy;
    // Reading the interfaces costs about a millisecond; a burst of requests shares one look.
    if (!m_machinePolicy || !m_machinePolicyAge.isValid() ||
        m_machinePolicyAge.elapsed() > kPolicyRefreshMs) {
        m_machinePolicy = WebAccessPolicy::forThisMachine();
        m_machinePolicyAge.start();
    }
    return *m_machinePolicy;
}

int EmbeddedWebServer::accessHandler(MHD_Connection* connection, const char* url, const char* method,
                                     const char* uploadData, size_t* uploadDataSize, void** requestContext) {
    // Null on the first call for a request; the library calls again with each piece of the body
    // and once more with none when the request is read.
    auto* request = static_cast<WebConnection*>(*requestContext);
    if (!request) {
        QHostAddress peer;
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            peer = QHostAddress(info->client_addr);
        bool mapped = false;
        if (const quint32 v4 = peer.toIPv4Address(&mapped); mapped)
            peer = QHostAddress(v4); // dual-stack sockets report IPv4 peers as mapped addresses
        // Serials only grow, so each request has its own number for resuming.
        request = new WebConnection(connection, QByteArray(method), QByteArray(url), peer, ++m_lastSerial);
        *requestContext = request;
        if (const auto watch = m_watches.find(connection); watch != m_watches.end())
            watch->waiting = false;
        return beginRequest(*request);
    }
    if (*uploadDataSize > 0) {
        const size_t size = *uploadDataSize;
        *uploadDataSize = 0;
        // Body data for a request already answered, or for one without a FormBody, is discarded.
        if (request->hasResponded() || !request->body())
            return true;
        if (!request->body()->feed(uploadData, qsizetype(size))) {
            // The partial file goes at once. Past the size limit reading on would only waste
            // time, so the connection ends; other failures are answered once the body has
            // been read (the library answers only then) and the rest is dropped unread.
            request->body()->finish();
            if (request->body()->received() > m_maxUploadBytes)
                return false;
        } else if (request->body()->wakeWhenRoom()) {
            suspend(*request); // the disk is behind: the peer waits, not this thread
        }
        return true;
    }
    if (request->hasResponded())
        return true;
    // wakeWhenWritten() also ends the body's input.
    if (request->body() && request->body()->wakeWhenWritten())
        suspend(*request); // answered once the file is whole
    else
        finishRequest(*request);
    return true;
}

void EmbeddedWebServer::requestCompleted(MHD_Connection* connection, void** requestContext) {
    if (const auto* request = static_cast<WebConnection*>(*requestContext))
        m_suspended.remove(request->serial());
    delete static_cast<WebConnection*>(*requestContext);
    *requestContext = nullptr;
    if (const auto watch = m_watches.find(connection); watch != m_watches.end())
        *watch = HeaderWatch{watch->fd, true, bytesReceived(watch->fd)};
}

bool EmbeddedWebServer::beginRequest(WebConnection& request) {
    const WebAccessPolicy access = policy();
    const QByteArray host = request.header("Host");
    const bool post = request.method() == "POST";
    // A POST must also carry an Origin that matches Host and the request header with its expected
    // value; any refusal is logged and answered 403.
    if (!access.allowsPeer(request.peer()) || !access.allowsHost(host) ||
        (post && (!WebAccessPolicy::allowsOrigin(request.header("Origin"), host) ||
                  request.header(kRequestHeader) != kRequestHeaderValue))) {
        fnd::Log::write(QStringLiteral("web server: refused %1 %2 from %3")
                            .arg(fnd::Log::escaped(QString::fromLatin1(request.method())),
                                 fnd::Log::escaped(QString::fromLatin1(request.path())),
                                 request.peer().toString()));
        return respondText(request, 403, "Forbidden");
    }
    if (post && m_handler && m_handler->canHandle(request)) {
        bool known = false;
        const qint64 length = request.header("Content-Length").toLongLong(&known);
        // A declared length over the limit is refused before anything is read; a body without a
        // known length is checked as it is fed.
        if (known && length > m_maxUploadBytes)
            return respondText(request, 413, "Payload Too Large");
        auto body =
            std::make_unique<FormBody>(request.header("Content-Type"), m_temporaryFolder, m_maxUploadBytes);
        // Only an upload goes to disk: a small form (a delete) is taken even on a full disk.
        if (known && body->writesFiles() && !hasRoomFor(length))
            return respondText(request, 507, "Insufficient Storage");
        body->setRoomCheck([this](qint64 more) { return hasRoomFor(more); });
        // The wake-up holds the shared WakeTarget and the serial, never the server itself.
        body->setWakeUp([target = m_wakeTarget, serial = request.serial()] { target->post(serial); });
        request.setBody(std::move(body));
        return true; // the answer comes when the body is complete
    }
    // The library keeps a connection open only for answers given after the whole request
    // was read, so requests without a body wait for the next call. A body nobody reads
    // is not waited for: the early answer ends that connection.
    const bool hasBody =
        request.header("Content-Length").toLongLong() > 0 || !request.header("Transfer-Encoding").isEmpty();
    // Requests without a body are dispatched from finishRequest() on the final call, since they
    // have no FormBody.
    if (hasBody)
        dispatch(request);
    return true;
}

void EmbeddedWebServer::finishRequest(WebConnection& request) {
    if (FormBody* body = request.body()) {
        // Each failed outcome has its own answer; only a complete body reaches the handler.
        switch (body->finish()) {
        case FormBody::Outcome::Complete:
            break;
        case FormBody::Outcome::Malformed:
            respondText(request, 400, "Bad Request");
            return;
        case FormBody::Outcome::TooLarge:
            respondText(request, 413, "Payload Too Large");
            return;
        case FormBody::Outcome::StorageFailed:
            respondText(request, 507, "Insufficient Storage");
            return;
        }
    }
    dispatch(request);
}

void EmbeddedWebServer::dispatch(WebConnection& request) {
    if (m_handler && m_handler->canHandle(request)) {
        m_handler->handle(request);
        // A handler that accepted the request but did not answer gets a 404 on its behalf.
        if (!request.hasResponded())
            respondText(request, 404, "Not Found");
        return;
    }
    serveStatic(request);
}

void EmbeddedWebServer::serveStatic(WebConnection& request) {
    if (request.method() != "GET" && request.method() != "HEAD") {
        respondText(request, 405, "Method Not Allowed", {{"Allow", "GET, HEAD"}});
        return;
    }
    // Decoded once for every check, so "/a/%2E%2E/b" becomes "/a/../b" and its ".." part is
    // refused.
    const QByteArray decoded = QByteArray::fromPercentEncoding(request.path());
    // With no document root nothing static is served; NUL bytes and backslashes are refused.
    if (m_documentRoot.isEmpty() || !decoded.startsWith('/') || decoded.contains('\0') ||
        decoded.contains('\\')) {
        respondText(request, 404, "Not Found");
        return;
    }
    QStringList parts;
    for (const QString& part : QString::fromUtf8(decoded).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            respondText(request, 404, "Not Found");
            return;
        }
        parts << part;
    }
    if (decoded.endsWith('/'))
        parts << QStringLiteral("index.html");
    const QString relative = parts.join(QLatin1Char('/'));

    // A root starting with ':' is a Qt resource path, read whole into memory and sent.
    if (m_documentRoot.startsWith(QLatin1Char(':'))) {
        QFile resource(m_documentRoot + QLatin1Char('/') + relative);
        if (!resource.open(QIODevice::ReadOnly)) {
            respondText(request, 404, "Not Found");
            return;
        }
        WebHeaders headers = pageHeaders();
        headers.emplaceBack("Content-Type", WebFileResponse::contentTypeFor(relative));
        request.respond(200, resource.readAll(), headers);
        return;
    }
    const QString path = m_documentRoot + QLatin1Char('/') + relative;
    // Checked again on the joined path before anything on disk is opened.
    if (!fnd::FileOps::isStrictlyInside(m_documentRoot, path)) {
        respondText(request, 404, "Not Found");
        return;
    }
    // The Range header is handed on to WebFileResponse with the page headers.
    request.respond(WebFileResponse(path, request.header("Range"), pageHeaders()));
}

} // namespace net
