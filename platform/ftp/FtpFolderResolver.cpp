#include "ftp/FtpFolderResolver.h"

#include "ftp/CurlMulti.h"
#include "ftp/FtpTimeouts.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QtConcurrent>
#include <curl/curl.h>

namespace ftp {

// The worker's curl handle: kept between questions so they share one logged-in connection.
struct FtpFolderResolver::Connection {
    FtpCredentials credentials;
    QMutex mutex;
    CURL* easy = nullptr;

    ~Connection() {
        if (easy)
            curl_easy_cleanup(easy);
    }

    static size_t onReply(char* data, size_t size, size_t count, void* user) {
        const QByteArray line(data, qsizetype(size * count));
        if (line.startsWith("257 "))
            *static_cast<QByteArray*>(user) = line.trimmed();
        return size * count;
    }

    std::optional<QByteArray> ask(const QUrl& folder, const FtpTimeouts& timeouts) {
        const QMutexLocker lock(&mutex);
        if (!easy)
            easy = curl_easy_init();
        if (!easy)
            return std::nullopt;
        QByteArray reply;
        curl_slist* pwd = curl_slist_append(nullptr, "PWD");
        const QByteArray user = credentials.userName.toUtf8();
        const QByteArray password = credentials.password.toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, folder.toEncoded().constData());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         std::max<long>(1, long((timeouts.stall.count() + 999) / 1000)));
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        // Sent once curl has changed into the folder; the reply names where that is.
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, pwd);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Connection::onReply);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reply);
        if (!credentials.isAnonymous()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        }
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
        curl_slist_free_all(pwd);
        if (result != CURLE_OK)
            return std::nullopt;
        return pathOfReply(reply);
    }
};

FtpFolderResolver::FtpFolderResolver(const FtpCredentials& credentials, QObject* parent)
    : QObject(parent), m_connection(std::make_shared<Connection>()) {
    CurlMulti::instance(); // curl's global set-up
    m_connection->credentials = credentials;
}

// A question still on the worker keeps the connection until it has its answer.
FtpFolderResolver::~FtpFolderResolver() = default;

void FtpFolderResolver::resolve(const QUrl& folder, std::function<void(std::optional<QByteArray>)> done) {
    const quint64 generation = ++m_generation;
    auto* watcher = new QFutureWatcher<std::optional<QByteArray>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation, done = std::move(done)] {
                const std::optional<QByteArray> path = watcher->result();
                watcher->deleteLater();
                if (generation == m_generation)
                    done(path);
            });
    watcher->setFuture(
        QtConcurrent::run([connection = m_connection, folder, timeouts = FtpTimeouts::current()] {
            return connection->ask(folder, timeouts);
        }));
}

std::optional<QByteArray> FtpFolderResolver::pathOfReply(const QByteArray& reply) {
    const qsizetype open = reply.indexOf('"');
    if (!reply.startsWith("257") || open < 0)
        return std::nullopt;
    QByteArray path;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply[i] != '"') {
            path += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            path += '"';
            ++i;
        } else {
            return path.isEmpty() ? std::nullopt : std::optional<QByteArray>(path);
        }
    }
    return std::nullopt;
}

} // namespace ftp
