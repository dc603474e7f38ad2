/*
 * Runs one HTTP request per HttpTransfer on a worker thread through a libcurl multi handle,
 * streaming the request body from memory and file descriptors and the answer into memory or a
 * file. start() copies the request into a Job and starts its thread. Job::run opens the body and
 * output, sets up libcurl and loops until done or cancelled. The curl callbacks then fill the Job,
 * and Job::finish settles the result and the temporary file. Figures, head and result reach the
 * owning thread only through queued deliver* calls. Those read the Job's atomics, the head under
 * headLock, and the result once the thread has been joined.
 */
#include "cloud/HttpTransfer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// Passed to CURLOPT_BUFFERSIZE, so onWrite is handed at most this many bytes per call.
constexpr long kReceiveBuffer = 512 * 1024;
// Large sends in few calls: a file body streams at the speed of the loopback.
constexpr long kSendBuffer = 512 * 1024;
// Minimum gap between two queued progress reports, measured on sinceStart.
constexpr qint64 kProgressInterval = 50; // ms
// How long the worker sleeps at most between looks at a stalled transfer.
constexpr int kPollMs = 100;

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// Only these answers carry the file (or a range of it); a 202 "not ready" or a 204 does not.
bool carriesFile(int status) {
    return status == 200 || status == 206;
}

// The function-local static runs curl_global_init once, thread-safely, however many transfers
// start; its outcome is not checked.
void initialiseCurl() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

// Connections, names and TLS sessions are shared by every transfer, so pieces of one file
// and calls in a row reuse one connection.
class SharedConnections {
  public:
    // Built on first use and never destroyed, so every easy handle of the process points at one
    // share object.
    static CURLSH* handle() {
        static SharedConnections shared;
        return shared.m_share;
    }

  private:
    // Connection cache, DNS cache and TLS sessions are shared; libcurl calls lock/unlock around
    // each use, with this object as user data.
    SharedConnections() {
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // Left to the process's end: transfers on other threads may still hold it.
    ~SharedConnections() = default;
    SharedConnections(const SharedConnections&) = delete;
    SharedConnections& operator=(const SharedConnections&) = delete;

    // Each kind of shared data has its own mutex; the modulo keeps any curl_lock_data value inside
    // the array.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<SharedConnections*>(self)->m_locks[data % kLocks].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<SharedConnections*>(self)->m_locks[data % kLocks].unlock();
    }

    static constexpr int kLocks = CURL_LOCK_DATA_LAST;
    CURLSH* m_share = nullptr;
    std::mutex m_locks[kLocks];
};

// Our own words for libcurl's failures: its texts may carry addresses.
std::pair<HttpFailure, QString> reasonFor(CURLcode code) {
    // Codes not listed here fall to the default text with the numeric code, never libcurl's own
    // message.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return {HttpFailure::Unreachable,
                HttpTransfer::tr("The server could not be reached. Check the network connection.")};
    case CURLE_OPERATION_TIMEDOUT:
        return {HttpFailure::Interrupted, HttpTransfer::tr("The server stopped answering.")};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return {HttpFailure::Other, HttpTransfer::tr("The server's identity could not be verified.")};
    case CURLE_TOO_MANY_REDIRECTS:
        return {HttpFailure::Other, HttpTransfer::tr("The server sent the request round in circles.")};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return {HttpFailure::Interrupted,
                HttpTransfer::tr("The connection was lost. The transfer was cut short.")};
    default:
        return {HttpFailure::Other, HttpTransfer::tr("The transfer failed (error %1).").arg(int(code))};
    }
}

// The C library's text for an errno value, in the local encoding.
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Names are matched in lower case, as onHeader stores them; the first match wins, and an absent
// header gives an empty array.
QByteArray HttpResult::header(const QByteArray& name) const {
    const QByteArray wanted = name.toLower();
    for (const auto& [key, value] : headers)
        if (key == wanted)
            return value;
    return {};
}

// What the worker thread and the transfer share. The worker owns the curl handles and the
// files; the transfer reads only the atomics and, once told, the head and the result.
struct HttpTransfer::Job {
    // Read only to post deliver* calls to this object.
    HttpTransfer* owner = nullptr;
    // A copy taken at start(), so later edits to HttpTransfer::request do not affect a running
    // job.
    HttpRequest request;
    // Cap on result.body for answers not going to a file.
    qint64 maxBody = 0;
    std::thread thread;
    CURLM* multi = nullptr;
    // Set by cancel() or the destructor; polled by the run loop and onProgress.
    std::atomic<bool> cancelled{false};

    // Written by onProgress on the worker and read by deliverProgress on the owner's thread;
    // receiveTotal -1 means the length is unknown.
    std::atomic<qint64> sent{0}, sendTotal{0}, received{0}, receiveTotal{-1};
    // True while a deliverProgress call is queued, so at most one is in flight at a time.
    std::atomic<bool> progressPending{false};
    QElapsedTimer sinceStart;
    // Starts one interval in the past, so the first report is not held back: at 0 ms, 0 - (-50) =
    // 50 ms has passed.
    qint64 lastProgress = -kProgressInterval;
    // Set when the figures change, cleared when they are posted; lastProgress and progressDirty
    // are used only on the worker thread.
    bool progressDirty = false;

    // Guards headStatus and headHeaders, which onHeader writes and deliverHead reads.
    std::mutex headLock;
    int headStatus = 0;
    HttpHeaders headHeaders;

    HttpResult result; // written by the worker before it posts the end

    // The request body.
    struct Part {
        QByteArray bytes;
        int fd = -1;
        // For a file part, fd is open and offset/length locate its bytes in the file; for a bytes
        // part, fd stays -1 and length is bytes.size().
        qint64 offset = 0, length = 0;
    };
    std::vector<Part> parts;
    // bodySize is the sum of all part lengths; bodyPos is the next body byte onRead will hand out.
    qint64 bodySize = 0, bodyPos = 0;
    bool readFailed = false;

    // The answer.
    int status = 0;
    HttpHeaders headers;
    // Set at the final head: the answer body goes to outFd rather than memory.
    bool toFile = false;
    // An O_TMPFILE or mkostemps descriptor for saveTo, or a copy of request.writeInto.
    int outFd = -1;
    qint64 writePos = 0;
    // Set only once the download has a name on disk; finish then either moves it into place or
    // removes it.
    QString tempPath;
    int writeErrno = 0;

    // Runs after the thread is joined, so it closes whatever run or openBody left open, including
    // parts opened before a later part failed.
    ~Job() {
        for (Part& p : parts)
            if (p.fd >= 0)
                ::close(p.fd);
        if (outFd >= 0)
            ::close(outFd);
        if (multi)
            curl_multi_cleanup(multi);
    }

    void run();
    bool openBody();
    bool openOutput();
    bool nameOutput();
    void finish(CURLcode code);
    // Posts the figures when they changed and the last post is old enough, or `now`.
    void postProgress(bool now);
    void post(void (HttpTransfer::*deliver)());

    static size_t onRead(char* buffer, size_t size, size_t count, void* self);
    static int onSeek(void* self, curl_off_t offset, int origin);
    static size_t onHeader(char* buffer, size_t size, size_t count, void* self);
    static size_t onWrite(char* buffer, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);
};

void HttpTransfer::Job::post(void (HttpTransfer::*deliver)()) {
    HttpTransfer* target = owner;
    // The transfer waits for this thread before it goes, so it is alive here; a call still
    // queued when it goes is dropped with it.
    QMetaObject::invokeMethod(
        target, [target, deliver] { (target->*deliver)(); }, Qt::QueuedConnection);
}

// Passing true skips only the time gate; an unchanged set of figures is still never posted.
void HttpTransfer::Job::postProgress(bool now) {
    // A few times a second is enough for a progress bar, and keeps the GUI thread idle.
    const qint64 elapsed = sinceStart.elapsed();
    if (!progressDirty || (!now && elapsed - lastProgress < kProgressInterval))
        return;
    lastProgress = elapsed;
    progressDirty = false;
    // When a call is already queued it will read the newest atomics anyway, so no second one is
    // posted.
    if (!progressPending.exchange(true))
        post(&HttpTransfer::deliverProgress);
}

// Opens every file part up front and fixes its length, so bodySize is known before the request is
// sent.
bool HttpTransfer::Job::openBody() {
    for (const HttpBodyPart& part : std::as_const(request.body)) {
        Part p;
        if (part.file.isEmpty()) {
            p.bytes = part.bytes;
            p.length = part.bytes.size();
        } else {
            p.fd = ::open(QFile::encodeName(part.file).constData(), O_RDONLY | O_CLOEXEC);
            struct stat st = {};
            // Only regular files, and an offset from 0 to the file's size; an offset equal to the
            // size gives an empty part.
            if (p.fd < 0 || ::fstat(p.fd, &st) != 0 || !S_ISREG(st.st_mode) || part.offset < 0 ||
                part.offset > st.st_size) {
                if (p.fd >= 0)
                    ::close(p.fd);
                return false;
            }
            p.offset = part.offset;
            // A negative length means to the end; a longer one is clipped. For example, size 100,
            // offset 30, length 200 gives 70 bytes.
            p.length =
                part.length < 0 ? st.st_size - part.offset : std::min(part.length, st.st_size - part.offset);
        }
        bodySize += p.length;
        parts.push_back(std::move(p));
    }
    return true;
}

// With neither saveTo nor writeInto set there is nothing to open, and the answer stays in memory.
bool HttpTransfer::Job::openOutput() {
    if (!request.saveTo.isEmpty()) {
        // Beside the target, so the final move never crosses file systems; without a name
        // until it is whole where the file system allows, hidden otherwise.
        const QFileInfo target(request.saveTo);
        // O_TMPFILE makes an unnamed file in the target's folder; on any failure the named
        // fallback below is tried.
        outFd = ::open(QFile::encodeName(target.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (outFd >= 0)
            return true;
        QByteArray pattern = QFile::encodeName(target.path() + QStringLiteral("/.") + target.fileName() +
                                               QStringLiteral(".XXXXXX.part"));
        // The 5 keeps ".part" as a fixed suffix, so only the six X's are replaced with a unique
        // string.
        outFd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
        if (outFd < 0) {
            writeErrno = errno;
            return false;
        }
        tempPath = QFile::decodeName(pattern);
    } else if (request.writeInto >= 0) {
        // outFd here is the descriptor duplicated in start(); -1 means duplicating failed,
        // reported as EBADF.
        writePos = request.writeOffset;
        // Cut only when there is more: a file cut to nothing is written out in full when it
        // is closed (the file system guards a replace that way), which costs a large download
        // a pause for the disk.
        struct stat st = {};
        if (outFd < 0 || ::fstat(outFd, &st) != 0 ||
            (st.st_size > writePos && ::ftruncate(outFd, writePos) != 0)) {
            writeErrno = outFd < 0 ? EBADF : errno;
            return false;
        }
    }
    return true;
}

// Gives an unnamed download its hidden name beside the target.
bool HttpTransfer::Job::nameOutput() {
    // A mkostemps file already has its name.
    if (!tempPath.isEmpty())
        return true;
    const QFileInfo target(request.saveTo);
    // Links the unnamed file under a random name: generate() giving 0x1a2b yields
    // ".name.00001a2b.part". A taken name is retried, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            target.path() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // Linking the /proc path with AT_SYMLINK_FOLLOW gives the O_TMPFILE descriptor's file a
        // name in its folder.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(outFd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            tempPath = name;
            return true;
        }
        if (errno != EEXIST) {
            writeErrno = errno;
            return false;
        }
    }
    writeErrno = EEXIST;
    return false;
}

// Fills curl's buffer from the parts in order, keeping a running body offset start to find which
// part holds bodyPos; a copy may span several parts.
size_t HttpTransfer::Job::onRead(char* buffer, size_t size, size_t count, void* self) {
    auto* job = static_cast<Job*>(self);
    size_t wanted = size * count, done = 0;
    qint64 start = 0;
    for (Part& p : job->parts) {
        if (done == wanted)
            break;
        const qint64 end = start + p.length;
        if (job->bodyPos < end) {
            // Example: a 10-byte part, then a file part, bodyPos 5 and 20 wanted: 5 bytes come
            // from the first part, then 15 from the file at p.offset.
            const qint64 within = job->bodyPos - start;
            const qint64 n = std::min<qint64>(qint64(wanted - done), p.length - within);
            qint64 got = n;
            if (p.fd < 0) {
                std::memcpy(buffer + done, p.bytes.constData() + within, size_t(n));
            } else {
                // pread leaves the descriptor's own position untouched, so a seek only has to move
                // bodyPos.
                got = ::pread(p.fd, buffer + done, size_t(n), p.offset + within);
                if (got <= 0) { // the file shrank or cannot be read
                    job->readFailed = true;
                    return CURL_READFUNC_ABORT;
                }
            }
            done += size_t(got);
            job->bodyPos += got;
            // A short read ends this call; libcurl calls again for the rest.
            if (got < n)
                break;
        }
        start = end;
    }
    // Returning 0 once bodyPos reaches bodySize tells libcurl the body is complete.
    return done;
}

// libcurl rewinds the body when it has to send it again, for instance after a redirect; only
// absolute positions inside the body are accepted.
int HttpTransfer::Job::onSeek(void* self, curl_off_t offset, int origin) {
    auto* job = static_cast<Job*>(self);
    if (origin != SEEK_SET || offset < 0 || offset > job->bodySize)
        return CURL_SEEKFUNC_CANTSEEK;
    job->bodyPos = offset;
    return CURL_SEEKFUNC_OK;
}

// Called once per head line, including status lines and the blank line that ends each head.
size_t HttpTransfer::Job::onHeader(char* buffer, size_t size, size_t count, void* self) {
    auto* job = static_cast<Job*>(self);
    const size_t n = size * count;
    const QByteArray line = QByteArray(buffer, qsizetype(n)).trimmed();
    // The status is the second word, so "HTTP/1.1 206 Partial Content" gives 206; headers of an
    // earlier answer are dropped.
    if (line.startsWith("HTTP/")) { // a new answer (after a 1xx or a redirect)
        job->status = line.split(' ').value(1).toInt();
        job->headers.clear();
        return n;
    }
    if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        // A line without a name before its colon is ignored; names are stored in lower case.
        if (colon > 0)
            job->headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        return n;
    }
    // The end of a head: a 1xx or a redirect that is followed is not the answer.
    const bool redirect = job->status >= 300 && job->status < 400 && job->request.followRedirects;
    // Intermediate heads are skipped, so onHead and toFile reflect only the answer whose body
    // follows.
    if (job->status < 200 || redirect)
        return n;
    // Only a 200 or 206 with an output opened goes to the file; any other answer body goes to
    // memory.
    job->toFile = carriesFile(job->status) && job->outFd >= 0;
    {
        // A copy under the lock, because deliverHead reads it from the owner's thread.
        std::lock_guard<std::mutex> hold(job->headLock);
        job->headStatus = job->status;
        job->headHeaders = job->headers;
    }
    job->post(&HttpTransfer::deliverHead);
    return n;
}

size_t HttpTransfer::Job::onWrite(char* buffer, size_t size, size_t count, void* self) {
    auto* job = static_cast<Job*>(self);
    const size_t n = size * count;
    // Bytes past maxBody are dropped, yet the whole count is returned, so a long answer is cut
    // without failing: with 1 MiB allowed, the first 1 MiB of a 1.5 MiB body is kept.
    if (!job->toFile) {
        const qint64 room = job->maxBody - job->result.body.size();
        if (room > 0)
            job->result.body.append(buffer, qsizetype(std::min<qint64>(room, qint64(n))));
        return n;
    }
    // Loops until every byte is written at writePos, retrying calls interrupted by a signal.
    for (size_t done = 0; done < n;) {
        const ssize_t w = ::pwrite(job->outFd, buffer + done, n - done, job->writePos);
        if (w < 0 && errno == EINTR)
            continue;
        // A write of nothing is taken as a full disk; the count differing from n makes libcurl
        // fail the transfer, and finish reports writeErrno.
        if (w <= 0) {
            job->writeErrno = w < 0 ? errno : ENOSPC;
            return 0; // stops the transfer
        }
        done += size_t(w);
        job->writePos += w;
    }
    job->result.saved += qint64(n);
    return n;
}

// A nonzero return is how cancelling ends a running transfer, as CURLE_ABORTED_BY_CALLBACK.
int HttpTransfer::Job::onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                  curl_off_t ulNow) {
    auto* job = static_cast<Job*>(self);
    if (job->cancelled)
        return 1;
    // libcurl reports 0 while the answer's length is unknown; that becomes -1 here.
    const qint64 total = dlTotal > 0 ? qint64(dlTotal) : -1;
    if (job->sent != ulNow || job->received != dlNow || job->receiveTotal != total) {
        job->sent = ulNow;
        // Takes the known body size if libcurl's upload total is smaller, for example still 0.
        job->sendTotal = std::max<qint64>(ulTotal, job->bodySize);
        job->received = dlNow;
        job->receiveTotal = total;
        job->progressDirty = true;
    }
    // When both directions have reached their totals the report is sent at once, regardless of the
    // interval.
    job->postProgress(dlNow == dlTotal && ulNow == ulTotal);
    return 0;
}

// Every path ends in finish, which posts the result exactly once.
void HttpTransfer::Job::run() {
    pthread_setname_np(pthread_self(), "HttpTransfer");
    sinceStart.start();
    // These failures come before any request: the message is set here and finish keeps it.
    if (!openBody()) {
        result.failure = HttpFailure::LocalFile;
        result.message = HttpTransfer::tr("The file could not be read.");
        finish(CURLE_OK);
        return;
    }
    if (!openOutput()) {
        result.failure = HttpFailure::LocalFile;
        result.message = HttpTransfer::tr("The file could not be written: %1").arg(systemError(writeErrno));
        finish(CURLE_OK);
        return;
    }
    CURL* easy = curl_easy_init();
    curl_slist* headerList = nullptr;
    // A header without a value leaves out the one libcurl would send itself.
    for (const auto& [name, value] : std::as_const(request.headers))
        headerList =
            curl_slist_append(headerList, (value.isEmpty() ? name + ':' : name + ": " + value).constData());
    // A body set with a method other than POST or PUT still goes out, as an upload under that
    // method.
    const bool hasBody = !request.body.isEmpty();
    const bool typed = std::any_of(request.headers.begin(), request.headers.end(),
                                   [](const auto& h) { return h.first.toLower() == "content-type"; });
    if (hasBody && !typed) // no guessed form type
        headerList = curl_slist_append(headerList, "Content-Type:");
    const QByteArray url = request.url.toEncoded();

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_SHARE, SharedConnections::handle());
    // No signals for timeouts, as the transfer runs on a thread of its own.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only HTTP and HTTPS, both for the URL and for any redirect target.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    // Null leaves out Accept-Encoding, so bodies arrive and are saved exactly as sent.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // Below 1 byte per second for stallSeconds, libcurl times out, which reasonFor reports as the
    // server having stopped answering.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Job::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Job::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // POST reads its body through onRead with the size given up front, instead of libcurl's
    // in-memory form fields.
    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodySize));
    } else if (request.method == "PUT") {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(bodySize));
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
        if (hasBody) {
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(bodySize));
        }
    }
    // A POST or PUT without parts still gets the read callback, which then sends an empty body.
    if (hasBody || request.method == "POST" || request.method == "PUT") {
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kSendBuffer);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Job::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Job::onSeek);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
    }

    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_OK;
    // Runs the transfer and sleeps up to kPollMs between rounds; curl_multi_wakeup from cancel()
    // ends a sleep early so the flag is seen.
    for (int running = 1; running && !cancelled;) {
        curl_multi_perform(multi, &running);
        if (running)
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // A cancelled transfer leaves no done message; code stays CURLE_OK, and finish reports the
    // cancel first.
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            code = message->data.result;
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
    finish(code);
}

// Ends the job on the worker thread: settles the output file, picks one failure, and posts
// progress and result.
void HttpTransfer::Job::finish(CURLcode code) {
    // Only a complete 200 or 206 saved to saveTo is kept; in every other case an unnamed file
    // simply vanishes when closed.
    const bool wholeFile = !cancelled && code == CURLE_OK && toFile && writeErrno == 0 &&
                           carriesFile(status) && !request.saveTo.isEmpty() && result.message.isEmpty();
    if (wholeFile)
        nameOutput();
    // Closed before the rename; an error on close counts as a write error, since data may not have
    // reached the disk.
    if (outFd >= 0) {
        if (::close(outFd) != 0 && writeErrno == 0)
            writeErrno = errno;
        outFd = -1;
    }
    result.status = status;
    result.headers = headers;
    // The order sets precedence: cancel, then an earlier failure, the output file, the body files,
    // libcurl, and last a 2xx without the file.
    if (cancelled) {
        result.failure = HttpFailure::Cancelled;
        result.message = HttpTransfer::tr("The transfer was cancelled.");
    } else if (!result.message.isEmpty()) {
        // set before the request was made
    } else if (writeErrno != 0) {
        result.failure = HttpFailure::LocalFile;
        result.message = HttpTransfer::tr("The file could not be written: %1").arg(systemError(writeErrno));
    } else if (readFailed || code == CURLE_READ_ERROR || code == CURLE_ABORTED_BY_CALLBACK) {
        result.failure = HttpFailure::LocalFile;
        result.message = HttpTransfer::tr("The file could not be read.");
    } else if (code != CURLE_OK) {
        std::tie(result.failure, result.message) = reasonFor(code);
    } else if (isSuccess(status) && !carriesFile(status) &&
               (!request.saveTo.isEmpty() || request.writeInto >= 0)) {
        result.failure = HttpFailure::NotTheFile;
        result.message = HttpTransfer::tr("The server answered without the file (HTTP %1).").arg(status);
    }
    // A named temporary file is moved into place only on success; otherwise it is removed, so a
    // failed download leaves nothing behind.
    if (!tempPath.isEmpty()) {
        if (result.ok() && toFile) {
            result.message = HttpTransfer::moveIntoPlace(tempPath, request.saveTo);
            if (!result.message.isEmpty())
                result.failure = HttpFailure::LocalFile;
        } else {
            ::unlink(QFile::encodeName(tempPath).constData());
        }
    }
    // A last report with the final figures, queued before the result, so it arrives first.
    postProgress(true);
    post(&HttpTransfer::deliverResult);
}

// --- The transfer, on its own thread ---

HttpTransfer::HttpTransfer(QObject* parent) : QObject(parent) {}

// Cancels and waits for the worker, so no callback runs on a freed object; the Job is freed after,
// with its descriptors.
HttpTransfer::~HttpTransfer() {
    if (!m_job)
        return;
    m_job->cancelled = true;
    curl_multi_wakeup(m_job->multi);
    if (m_job->thread.joinable())
        m_job->thread.join();
}

// A second call is ignored; request and maxBodyInMemory are copied here, so changes afterwards
// have no effect.
void HttpTransfer::start() {
    if (m_job)
        return;
    initialiseCurl();
    m_job = std::make_shared<Job>();
    m_job->owner = this;
    m_job->request = request;
    m_job->maxBody = maxBodyInMemory;
    // Duplicated so the caller may close its own descriptor once the transfer has started.
    if (request.writeInto >= 0)
        m_job->outFd = ::fcntl(request.writeInto, F_DUPFD_CLOEXEC, 0);
    m_job->multi = curl_multi_init();
    // The thread gets a plain pointer; the join in the destructor or in deliverResult keeps the
    // Job alive while it runs.
    m_job->thread = std::thread([job = m_job.get()] { job->run(); });
}

// Does nothing before start() or after the result has arrived.
void HttpTransfer::cancel() {
    if (!m_job || m_finished)
        return;
    m_job->cancelled = true;
    curl_multi_wakeup(m_job->multi);
}

void HttpTransfer::deliverProgress() {
    if (!m_job || m_finished)
        return;
    // Cleared before the atomics are read, so a change during reading queues a new report.
    m_job->progressPending = false;
    HttpProgress p;
    p.sent = m_job->sent;
    p.sendTotal = m_job->sendTotal;
    p.received = m_job->received;
    p.receiveTotal = m_job->receiveTotal;
    if (onProgress)
        onProgress(p);
}

// The head is copied out under the lock before the callback runs.
void HttpTransfer::deliverHead() {
    if (!m_job || m_finished)
        return;
    int status = 0;
    HttpHeaders headers;
    {
        std::lock_guard<std::mutex> hold(m_job->headLock);
        status = m_job->headStatus;
        headers = m_job->headHeaders;
    }
    if (onHead)
        onHead(status, headers);
}

// Marks the transfer finished, so later progress, head or cancel calls do nothing.
void HttpTransfer::deliverResult() {
    if (!m_job || m_finished)
        return;
    m_finished = true;
    // The worker has already posted this call, so the join only waits for its thread to return.
    if (m_job->thread.joinable())
        m_job->thread.join();
    // A local copy, so the callback's argument stays valid even if the callback destroys the
    // transfer.
    const HttpResult result = m_job->result;
    if (onFinished)
        onFinished(result);
}

// On any failure the temporary file is removed, so the caller has nothing to clean up.
QString HttpTransfer::moveIntoPlace(const QString& temporary, const QString& destination) {
    if (QFileInfo(destination).isDir()) {
        ::unlink(QFile::encodeName(temporary).constData());
        return tr("A folder with this name is already there.");
    }
    // rename replaces an existing file in one step; errno is saved first, because unlink may
    // change it.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) !=
        0) {
        const int error = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        return systemError(error);
    }
    return {};
}
