/*
 * Runs control commands off the GUI thread. send() takes a copy of the current time-outs, runs
 * Connection::send through QtConcurrent, and watches the future with a watcher owned by the
 * context. One shared Connection reuses a single curl easy handle and resets its options on each
 * call. curl logs in, changes into the folder without fetching anything, then sends the command as
 * a post-quote. The header callback keeps the last non-empty reply line.
 */
#include "ftp/FtpControl.h"

#include "ftp/CurlMulti.h"
#include "ftp/FtpTimeouts.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QtConcurrent>
#include <curl/curl.h>

namespace ftp {

namespace {

// The worker's curl handle: one question at a time, its connection kept for the next.
class Connection {
  public:
    ~Connection() {
        if (m_easy)
            curl_easy_cleanup(m_easy);
    }

    FtpControlReply send(const QUrl& folder, const QByteArray& command, const FtpCredentials& credentials,
                         const FtpTimeouts& timeouts) {
        // QtConcurrent may run two sends at once, but the easy handle must be used by one thread
        // at a time; later callers wait here.
        const QMutexLocker lock(&m_mutex);
        FtpControlReply reply;
        // Created on first use; if creation fails, the next call tries again.
        if (!m_easy)
            m_easy = curl_easy_init();
        if (!m_easy) {
            reply.error = {CURLE_FAILED_INIT, 0, QStringLiteral("curl could not start")};
            return reply;
        }
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_slist* commands = curl_slist_append(nullptr, command.constData());
        const QByteArray user = credentials.userName.toUtf8();
        const QByteArray password = credentials.password.toUtf8();
        // Clears every option of the previous call but keeps the handle's open connection, so a
        // logged-in session can serve the next command.
        curl_easy_reset(m_easy);
        curl_easy_setopt(m_easy, CURLOPT_URL, folder.toEncoded().constData());
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(m_easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(m_easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
        curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         std::max<long>(1, long((timeouts.stall.count() + 999) / 1000)));
        // No body: nothing is listed or downloaded, only the log-in, the change of folder and the
        // post-quote command.
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        // Sent once curl has changed into the folder, whatever folder the connection was left in.
        curl_easy_setopt(m_easy, CURLOPT_POSTQUOTE, commands);
        curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &Connection::onReply);
        // `reply` lives on this stack frame until perform returns, and the pointer to it is
        // cleared again below.
        curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, &reply.lastReply);
        if (!credentials.isAnonymous()) {
            curl_easy_setopt(m_easy, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(m_easy, CURLOPT_PASSWORD, password.constData());
        }
        const CURLcode result = curl_easy_perform(m_easy);
        if (result != CURLE_OK) {
            long code = 0;
            // The server's last reply code goes into the error next to curl's code; it stays 0
            // when no reply came.
            curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
            const QString detail = QString::fromUtf8(errorBuffer);
            reply.error = {int(result), code,
                           detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail};
        }
        // Nothing of this call may be used by the next one.
        curl_easy_setopt(m_easy, CURLOPT_POSTQUOTE, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, nullptr);
        // Freed only after POSTQUOTE no longer points at the list.
        curl_slist_free_all(commands);
        return reply;
    }

  private:
    static size_t onReply(char* data, size_t size, size_t count, void* user) {
        // Every reply line overwrites the previous one and blank lines are skipped, so lastReply
        // ends with the latest real line.
        const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
        if (!line.isEmpty())
            *static_cast<QByteArray*>(user) = line;
        // Answering the full byte count tells curl the line was taken; any other value makes curl
        // abort the transfer.
        return size * count;
    }

    QMutex m_mutex;
    CURL* m_easy = nullptr;
};

Connection& connection() {
    static Connection shared;
    return shared;
}

} // namespace

void FtpControl::send(QObject* context, const QUrl& folder, const QByteArray& command,
                      const FtpCredentials& credentials, std::function<void(const FtpControlReply&)> done) {
    CurlMulti::instance(); // curl's global set-up, on this thread
    // Owned by context, so the watcher dies with it and `done` never runs for a context that is
    // gone.
    auto* watcher = new QFutureWatcher<FtpControlReply>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        const FtpControlReply reply = watcher->result();
        // deleteLater, because this runs inside the watcher's own signal.
        watcher->deleteLater();
        done(reply);
    });
    // The time-outs are read on the calling thread and copied into the task, with the address,
    // command and credentials.
    watcher->setFuture(QtConcurrent::run([folder, command, credentials, timeouts = FtpTimeouts::current()] {
        return connection().send(folder, command, credentials, timeouts);
    }));
}

} // namespace ftp
