/*
 * Wraps one libcurl easy transfer over FTP as an event-driven stream. open checks the address,
 * configures the handle and hands it to the shared CurlMulti. The curl callbacks only buffer
 * bytes, record state and call schedulePump. pump then runs from the event loop and delivers
 * OpenCompleted, HasBytesAvailable, CanAcceptBytes and a single end event to the delegate, so the
 * delegate never runs inside a curl callback. Received bytes wait in m_in and bytes to send in
 * m_out, and curl is paused and resumed around their limits. After close, neither pump nor
 * schedulePump does anything.
 */
#include "ftp/FtpStream.h"

#include "ftp/FtpTimeouts.h"

#include <QMetaObject>
#include <QPointer>
#include <cstring>

namespace ftp {

namespace {

// Received bytes waiting for the reader: curl is paused above the high mark
// and resumed below the low one, so memory stays bounded.
constexpr qsizetype kReceiveHighWater = 1 << 20;
// This is both the level below which a paused receive resumes and the consumed prefix at which
// readBytes compacts m_in.
constexpr qsizetype kReceiveLowWater = 256 << 10;
// At most this many bytes wait to be sent, and writeBytes accepts only the room that is left.
constexpr qsizetype kSendCapacity = 64 << 10;
constexpr long kReceiveBufferSize = 256 << 10;
// A transfer slower than this over the stall time counts as stalled and ends: a server
// that dribbles a byte a second never finishes and never quite stops.
constexpr long kStalledBelowBytesPerSecond = 256;

// Rounds up to whole seconds with a minimum of one, because the curl options it feeds take
// seconds. For example, 1500 ms gives 2 and 0 ms gives 1.
long wholeSeconds(std::chrono::milliseconds ms) {
    return std::max<long>(1, long((ms.count() + 999) / 1000));
}

bool holdsLineBreakOrNul(const QByteArray& bytes) {
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

} // namespace

// For the refusal cases, the server's reply code is included when one was recorded. For example,
// reply 550 gives "The server refused the request (reply 550)."
QString FtpStreamError::reason() const {
    switch (curlCode) {
    case CURLE_OK:
        return {};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("The server could not be reached.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The server refused the login.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The server stopped answering.");
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        return replyCode > 0 ? QStringLiteral("The server refused the request (reply %1).").arg(replyCode)
                             : QStringLiteral("The server refused the request.");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_FAILED:
        return QStringLiteral("The connection to the server broke off.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("The server address is not valid.");
    default:
        // For other codes, curl's detail or its code text is used, as stored in curlTransferDone.
        return message.isEmpty() ? QStringLiteral("The transfer failed.") : message;
    }
}

FtpStream::FtpStream(const QUrl& url, Mode mode, QObject* parent)
    : QObject(parent), m_url(url), m_mode(mode) {}

FtpStream::~FtpStream() {
    close();
}

// Every failure in open ends here as a malformed-URL error, whatever the actual cause.
bool FtpStream::refuse() {
    m_status = Status::Error;
    m_error = {CURLE_URL_MALFORMAT, 0, QStringLiteral("Invalid URL")};
    return false;
}

bool FtpStream::isUsableAddress(const QUrl& url) {
    // The address must have the ftp scheme and a host, and no user info, query or fragment.
    // Credentials reach curl only through the username and password options set in open.
    if (!url.isValid() || url.scheme() != QLatin1String("ftp") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // Names reach the server inside commands: a line break would start another one.
    return !holdsLineBreakOrNul(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool FtpStream::open() {
    // A stream opens only once. A repeated call fails and leaves the recorded error unchanged.
    if (m_status != Status::NotOpen)
        return false;
    if (!isUsableAddress(m_url))
        return refuse();
    m_easy = curl_easy_init();
    if (!m_easy)
        return refuse();
    const FtpTimeouts timeouts = FtpTimeouts::current();
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.toEncoded().constData());
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, static_cast<CurlTransferSink*>(this));
    // curl writes its detail message here, and curlTransferDone reads it when a transfer fails.
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Stops curl from using signals for its timeouts.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // Only FTP is allowed, for the transfer itself and for any redirect.
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    // Data connections go to the control connection's address, never to one the server names.
    curl_easy_setopt(m_easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // Each passive data connection is looked up as address and port, and curl walks all its
    // cached look-ups on every new one: kept, they would make a folder of many files slow.
    // Transfers share their control connection, so there is little to cache anyway.
    curl_easy_setopt(m_easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    // curl changes directory one path part at a time before it lists or fetches.
    curl_easy_setopt(m_easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, wholeSeconds(timeouts.stall));
    // Example: with a stall time of 30000 ms, a transfer that stays below 256 bytes per second for
    // 30 s is aborted with CURLE_OPERATION_TIMEDOUT, shown to the user as "The server stopped
    // answering."
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, kStalledBelowBytesPerSecond);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, wholeSeconds(timeouts.stall));
    // curl calls this just before it sends the transfer request, once the connection and login
    // have succeeded, which marks the stream as reached open.
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &FtpStream::onPrerequest);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
    // For anonymous credentials, no user is set, so curl falls back on its own anonymous login.
    if (!m_credentials.isAnonymous()) {
        const QByteArray user = m_credentials.userName.toUtf8();
        const QByteArray password = m_credentials.password.toUtf8();
        // curl copies string options, so the local arrays may go out of scope at the end of this
        // block.
        curl_easy_setopt(m_easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(m_easy, CURLOPT_PASSWORD, password.constData());
    }
    switch (m_mode) {
    case Mode::Receive:
        // Only a path ending in "/" is treated as a listing. Any other path is fetched as a file.
        m_listing = m_url.path().endsWith(QLatin1Char('/'));
        if (m_listing) {
            // Listings go as ASCII, which curl converts; the debug callback sees the bytes
            // before that. Nothing else of it is kept (it also sees the log-in).
            curl_easy_setopt(m_easy, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, &FtpStream::onDebug);
            curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
        }
        curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        // RETR without a SIZE first: one round trip less per file. A transfer still counts
        // as whole only on the server's closing reply.
        curl_easy_setopt(m_easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &FtpStream::onReceive);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
        break;
    case Mode::Send:
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &FtpStream::onSend);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
        break;
    }
    // If the driver refuses the handle, the handle is cleaned up before the stream is marked
    // failed.
    if (!CurlMulti::instance().add(m_easy)) {
        releaseHandle();
        return refuse();
    }
    // The stream stays Opening until pump delivers OpenCompleted.
    m_status = Status::Opening;
    return true;
}

void FtpStream::releaseHandle() {
    if (m_easy) {
        // The handle is removed only from a driver that still exists, and it is cleaned up either
        // way.
        if (CurlMulti* driver = CurlMulti::existing())
            driver->remove(m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
}

// Clearing the delegate and setting Closed means no later pump can deliver anything.
void FtpStream::close() {
    releaseHandle();
    m_status = Status::Closed;
    m_delegate = nullptr;
    m_in.clear();
    m_inOffset = 0;
    m_out.clear();
    m_outOffset = 0;
}

// Example: with 1 MiB still unread, the new chunk is refused with a pause, and curl offers it
// again once readBytes resumes the transfer.
size_t FtpStream::onReceive(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<FtpStream*>(user);
    const size_t length = size * count;
    if (self->m_in.size() - self->m_inOffset >= kReceiveHighWater) {
        // A listing's bytes were taken already; curl hands this chunk again after the pause.
        self->m_receivePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // The bytes of a listing arrive through onDebug instead, and taking them here as well would
    // double them.
    if (!self->m_listing)
        self->takeReceived(data, qsizetype(length));
    return length;
}

// Only incoming data is kept. Headers and protocol text, including the login, are ignored.
int FtpStream::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_DATA_IN)
        static_cast<FtpStream*>(user)->takeReceived(data, qsizetype(size));
    return 0;
}

void FtpStream::takeReceived(const char* data, qsizetype length) {
    m_in.append(data, length);
    // Arriving data shows the transfer has started, even when onPrerequest has not yet been seen.
    m_openReached = true;
    schedulePump();
}

// Copies out as much pending data as curl asks for. With nothing pending, returning 0 after
// finishOutput ends the upload. Otherwise curl pauses until writeBytes or finishOutput resumes it.
size_t FtpStream::onSend(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<FtpStream*>(user);
    const qsizetype pending = self->m_out.size() - self->m_outOffset;
    if (pending > 0) {
        const qsizetype n = std::min<qsizetype>(pending, qsizetype(size * count));
        std::memcpy(buffer, self->m_out.constData() + self->m_outOffset, size_t(n));
        self->m_outOffset += n;
        if (self->m_outOffset == self->m_out.size()) {
            self->m_out.resize(0);
            self->m_outOffset = 0;
        }
        self->schedulePump();
        return size_t(n);
    }
    if (self->m_finishing)
        return 0;
    self->m_sendPaused = true;
    self->schedulePump();
    return CURL_READFUNC_PAUSE;
}

int FtpStream::onPrerequest(void* user, char*, char*, int, int) {
    auto* self = static_cast<FtpStream*>(user);
    self->m_openReached = true;
    self->schedulePump();
    return CURL_PREREQFUNC_OK;
}

// The reply code and detail text are read before the handle is released. After that curl no longer
// calls back, and pump reports the end once the buffered input has been read.
void FtpStream::curlTransferDone(CURLcode result) {
    m_done = true;
    m_result = result;
    if (result != CURLE_OK) {
        long reply = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &reply);
        const QString detail = QString::fromUtf8(m_errorBuffer);
        m_error = {int(result), reply,
                   detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail};
    }
    releaseHandle();
    schedulePump();
}

qint64 FtpStream::readBytes(char* buffer, qint64 maxLength) {
    // This is set only by pump, after a receive failed with data already delivered.
    if (m_readFailed)
        return -1;
    const qsizetype available = m_in.size() - m_inOffset;
    // Once the stream is closed, reads return 0 even if bytes are still held.
    if (available <= 0 || maxLength <= 0 || m_status == Status::Closed)
        return 0;
    const qsizetype n = std::min<qsizetype>(available, qsizetype(maxLength));
    std::memcpy(buffer, m_in.constData() + m_inOffset, size_t(n));
    m_inOffset += n;
    m_transferred += n;
    if (m_inOffset == m_in.size()) {
        m_in.resize(0); // keeps the capacity for the next chunk
        m_inOffset = 0;
    } else if (m_inOffset >= kReceiveLowWater) {
        m_in.remove(0, m_inOffset);
        m_inOffset = 0;
    }
    if (m_receivePaused && m_easy && m_in.size() - m_inOffset < kReceiveLowWater) {
        m_receivePaused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
    // Another pump delivers the rest of the input, or the end, when the reader took only part of
    // it.
    if (hasPendingInput() || m_done)
        schedulePump();
    return n;
}

bool FtpStream::canTakeOutput() const {
    return m_mode == Mode::Send && m_openDelivered && !m_finishing && !m_done && m_status == Status::Open &&
           m_out.size() - m_outOffset < kSendCapacity;
}

qint64 FtpStream::writeBytes(const char* data, qint64 length) {
    // Writes fail after finishOutput, after close or after a failed transfer. A successful end or
    // a zero length gives 0 instead.
    if (m_mode != Mode::Send || m_finishing || m_status == Status::Closed || (m_done && m_result != CURLE_OK))
        return -1;
    if (m_done || length <= 0)
        return 0;
    const qsizetype room = kSendCapacity - (m_out.size() - m_outOffset);
    const qsizetype n = std::min<qsizetype>(room, qsizetype(length));
    if (n <= 0)
        return 0;
    m_out.append(data, n);
    m_transferred += n;
    if (m_sendPaused && m_easy) {
        m_sendPaused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
    return n;
}

// Resuming a paused curl lets onSend see m_finishing and return 0, which ends the upload.
void FtpStream::finishOutput() {
    if (m_mode != Mode::Send || m_finishing)
        return;
    m_finishing = true;
    if (m_sendPaused && m_easy) {
        m_sendPaused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
}

// At most one pump is queued at a time. It runs from the event loop, never inside a curl callback.
void FtpStream::schedulePump() {
    if (m_pumpScheduled || m_status == Status::Closed)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { pump(); }, Qt::QueuedConnection);
}

// Returns whether pump may go on, which is false once the delegate has destroyed or closed the
// stream. Without a delegate, events are dropped.
bool FtpStream::deliver(StreamEvent event) {
    if (!m_delegate)
        return m_status != Status::Closed;
    const QPointer<FtpStream> alive(this);
    m_delegate->streamHandleEvent(*this, event);
    return alive && m_status != Status::Closed;
}

void FtpStream::pump() {
    m_pumpScheduled = false;
    if (m_status == Status::Closed || m_status == Status::NotOpen || m_endDelivered)
        return;
    if (m_openReached && !m_openDelivered) {
        m_openDelivered = true;
        m_status = Status::Open;
        if (!deliver(StreamEvent::OpenCompleted))
            return;
    }
    if (m_mode == Mode::Receive) {
        while (hasPendingInput()) {
            const qint64 before = m_transferred;
            if (!deliver(StreamEvent::HasBytesAvailable))
                return;
            // A delegate that read nothing would make this loop spin. A later read schedules
            // another pump through readBytes.
            if (m_transferred == before)
                break;
        }
    }
    while (canTakeOutput()) {
        const qint64 before = m_transferred;
        if (!deliver(StreamEvent::CanAcceptBytes))
            return;
        if (m_transferred == before)
            break;
    }
    // The end is delivered only after all buffered input has been read, and only once.
    if (!m_done || hasPendingInput())
        return;

    m_endDelivered = true;
    if (m_result == CURLE_OK) {
        // A successful transfer that never reached open still gets OpenCompleted first, so the
        // delegate always sees the open before the end.
        if (!m_openDelivered) {
            m_openDelivered = true;
            m_status = Status::Open;
            if (!deliver(StreamEvent::OpenCompleted))
                return;
        }
        m_status = Status::AtEnd;
        deliver(StreamEvent::EndEncountered);
    } else if (m_mode == Mode::Receive && m_transferred > 0) {
        m_status = Status::Error;
        m_readFailed = true;
        deliver(StreamEvent::HasBytesAvailable);
    } else {
        m_status = Status::Error;
        deliver(StreamEvent::ErrorOccurred);
    }
}

} // namespace ftp
