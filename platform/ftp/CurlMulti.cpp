#include "ftp/CurlMulti.h"

#include <QCoreApplication>
#include <algorithm>

namespace ftp {

namespace {
// After curl changes its time-out (it does so when a transfer moves to another
// step) its handles are run anyway, first soon, then less and less often: some
// steps (a passive data connection whose reply came in with the command) are
// reported neither as a socket to watch nor as a due time-out, and the transfer
// would otherwise hang until its time-out. The first run comes as soon as the loop
// has handled what is pending: on a near server the step is usually done by then.
constexpr int kFirstNudgeMs = 0;
constexpr int kLongestNudgeMs = 100;

QPointer<CurlMulti>& sharedDriver() {
    static QPointer<CurlMulti> driver;
    return driver;
}

void dropNotifier(QPointer<QSocketNotifier>& notifier) {
    if (!notifier)
        return;
    // May be inside this notifier's own signal: disable now, delete later.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}
} // namespace

CurlMulti& CurlMulti::instance() {
    auto& driver = sharedDriver();
    if (!driver) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        Q_UNUSED(initialised);
        driver = new CurlMulti;
    }
    return *driver;
}

CurlMulti* CurlMulti::existing() {
    return sharedDriver().data();
}

CurlMulti::CurlMulti() : QObject(QCoreApplication::instance()) {
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    // A coarse timer may fire early; curl would then never ask for the timer again.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CurlMulti::timeout);
    m_nudge.setSingleShot(true);
    m_nudge.setTimerType(Qt::PreciseTimer);
    connect(&m_nudge, &QTimer::timeout, this, &CurlMulti::nudge);
}

CurlMulti::~CurlMulti() {
    m_timer.stop();
    for (auto& [socket, watch] : m_watches) {
        delete watch.read.data();
        delete watch.write.data();
    }
    m_watches.clear();
    // Transfers that outlive the application object are detached first.
    for (CURL* easy : m_handles)
        curl_multi_remove_handle(m_multi, easy);
    curl_multi_cleanup(m_multi);
}

bool CurlMulti::add(CURL* easy) {
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
        return false;
    m_handles.insert(easy);
    return true;
}

void CurlMulti::remove(CURL* easy) {
    if (m_handles.erase(easy) > 0)
        curl_multi_remove_handle(m_multi, easy);
}

int CurlMulti::socketCallback(CURL*, curl_socket_t socket, int what, void* user, void*) {
    auto* self = static_cast<CurlMulti*>(user);
    if (what == CURL_POLL_REMOVE)
        self->unwatch(socket);
    else
        self->watch(socket, what);
    return 0;
}

int CurlMulti::timerCallback(CURLM*, long timeoutMs, void* user) {
    auto* self = static_cast<CurlMulti*>(user);
    if (timeoutMs < 0) {
        self->m_timer.stop();
        return 0;
    }
    self->m_timer.start(int(timeoutMs));
    self->restartNudge();
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what) {
    Watch& w = m_watches[socket];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !w.read) {
        w.read = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this,
                [this, socket] { socketReady(socket, CURL_CSELECT_IN); });
    }
    if (wantWrite && !w.write) {
        w.write = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this,
                [this, socket] { socketReady(socket, CURL_CSELECT_OUT); });
    }
    if (w.read)
        w.read->setEnabled(wantRead);
    if (w.write)
        w.write->setEnabled(wantWrite);
}

void CurlMulti::unwatch(curl_socket_t socket) {
    const auto it = m_watches.find(socket);
    if (it == m_watches.end())
        return;
    dropNotifier(it->second.read);
    dropNotifier(it->second.write);
    m_watches.erase(it);
}

void CurlMulti::socketReady(curl_socket_t socket, int action) {
    int running = 0;
    curl_multi_socket_action(m_multi, socket, action, &running);
    drainMessages();
    keepNudging(running);
}

void CurlMulti::timeout() {
    int running = 0;
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    // curl only reports changes of its next time-out; re-arm for one that is still due.
    long next = -1;
    if (!m_timer.isActive() && curl_multi_timeout(m_multi, &next) == CURLM_OK && next >= 0)
        m_timer.start(int(next));
    drainMessages();
    keepNudging(running);
}

void CurlMulti::nudge() {
    int running = 0;
    // Runs every handle and brings the socket watches up to date; the one call
    // that does both is marked deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    curl_multi_socket_all(m_multi, &running);
#pragma GCC diagnostic pop
    drainMessages();
    m_nudgeDelayMs = std::clamp(m_nudgeDelayMs * 2, 1, kLongestNudgeMs);
    m_nudge.stop();
    keepNudging(running);
}

void CurlMulti::restartNudge() {
    m_nudgeDelayMs = kFirstNudgeMs;
    m_nudge.start(m_nudgeDelayMs);
}

void CurlMulti::keepNudging(int running) {
    if (running == 0)
        m_nudge.stop();
    else if (!m_nudge.isActive())
        m_nudge.start(m_nudgeDelayMs);
}

void CurlMulti::drainMessages() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        CurlTransferSink* sink = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &sink);
        if (sink)
            sink->curlTransferDone(result);
    }
}

} // namespace ftp
