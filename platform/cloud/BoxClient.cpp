/*
 * A client for the Box web service that lists folders, downloads files and uploads them. Every
 * operation is asynchronous and ends in one callback carrying a CloudResult. Each request is a
 * Call: send fetches a token, sendWith starts an HttpTransfer, and finished renews the token once
 * on a 401 before handing the HttpResult to the call's done function, where resultFor turns it
 * into a CloudResult. Listings follow page markers, while downloads and commits retry "not ready"
 * answers after Retry-After. Uploads go as one multipart form or, from chunkedUploadFrom bytes, as
 * a session whose parts are hashed on pool threads and sent a few at a time.
 */
#include "cloud/BoxClient.h"

#include "cloud/BoxSession.h"
#include "cloud/HttpTransfer.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

namespace {

// Answers of "not ready yet" (202) are asked again at most this often.
constexpr int kMaxRetries = 5;
// Parts of an upload session in flight at once.
constexpr int kPartsAtOnce = 2;
// More parts than this is not a part size to follow.
constexpr qint64 kMaxParts = 100000;
// Threads that hash parts (each every n-th part), so the digests keep ahead of the sending.
constexpr qint64 kPartHashers = 2;
// What the digests read at a time.
constexpr qint64 kHashBlock = 512 * 1024;

// Ids are strings of digits; anything else never reaches an address.
bool isId(const QString& id) {
    // Digits only, 1 to 64 of them. "12345" passes, but "12/../x" or "" fails, so nothing can add
    // path segments or a query to the request address.
    return !id.isEmpty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

BoxEntry entryFrom(const QJsonObject& o) {
    // Missing fields give empty strings and an invalid date; the type defaults to not-a-folder.
    BoxEntry e;
    e.id = o.value(QStringLiteral("id")).toString();
    e.name = o.value(QStringLiteral("name")).toString();
    e.isFolder = o.value(QStringLiteral("type")).toString() == QLatin1String("folder");
    e.updated = QDateTime::fromString(o.value(QStringLiteral("modified_at")).toString(), Qt::ISODate);
    // A size is shown only: one that is no count shows none.
    e.size = jsonCount(o.value(QStringLiteral("size"))).value_or(-1);
    return e;
}

// Pairs the legacy numeric code with the cause, so both messageOf and callers that switch on code
// keep working.
CloudResult failed(int code, CloudResult::Cause cause, const QString& message, int status = 0) {
    CloudResult result = CloudResult::failure(cause, message, status);
    result.code = code;
    return result;
}

// The header's seconds are clamped to 0–60. "Retry-After: 120" waits 60, and a missing or
// non-numeric header waits 1 second.
double retryAfter(const HttpResult& result) {
    bool ok = false;
    const double seconds = result.header("retry-after").toDouble(&ok);
    return ok ? std::clamp(seconds, 0.0, 60.0) : 1.0;
}

// port(-1) compares only explicit ports, so an address with a default port and the same address
// without one differ.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

// Compact JSON, used as request bodies.
QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// SHA-1 on the processor's own instructions where it has them (several times the speed of a
// portable one, which would hold a fast upload back).
class Sha1 {
  public:
    // m_ok stays false if the context cannot be made or initialised, and add keeps it false after
    // any failure, so base64 returns empty instead of a wrong digest.
    Sha1() : m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha1(), nullptr) == 1;
    }
    void add(const char* data, qint64 size) {
        m_ok = m_ok && EVP_DigestUpdate(m_context.get(), data, size_t(size)) == 1;
    }
    // Base64, as the Digest header carries it; empty when hashing failed.
    QByteArray base64() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), digest, &size) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toBase64();
    }

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> m_context;
    bool m_ok = false;
};

// Reads `length` bytes of the open file from `offset` into `hash` through `buffer`; false
// when the file fails (or shrank) or `stop` is set.
bool hashRange(int fd, qint64 offset, qint64 length, QByteArray& buffer, Sha1& hash,
               const std::atomic<bool>& stop) {
    // The stop flag is checked before every block, so a finished upload halts its hashers within
    // one kHashBlock read.
    while (length > 0 && !stop) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(std::min<qint64>(buffer.size(), length)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the file ended before offset + length (it shrank), which counts as a
        // failure like a read error.
        if (n <= 0)
            return false;
        hash.add(buffer.constData(), n);
        offset += n;
        length -= n;
    }
    return !stop;
}

} // namespace

// What the hashing threads share with the client: told to stop when the upload ends.
struct BoxClient::Digests {
    // Shared between the upload and its hashing threads by shared_ptr, so the flag outlives
    // whichever side finishes first.
    std::atomic<bool> stop{false};
};

// authorized false sends no token. renewed caps token renewal at one per call. started runs before
// the transfer begins, so progress hooks are in place from the first byte.
struct BoxClient::Call {
    HttpRequest request; // without the token
    bool authorized = true;
    bool renewed = false;
    std::function<void(HttpTransfer*)> started;
    std::function<void(const HttpResult&)> done;
};

struct BoxClient::Listing {
    BoxEntry folder;
    QString marker;
    // Markers already followed, to detect a service that sends the listing back to an earlier
    // page.
    QSet<QString> seen; // markers followed
    int pages = 0;
    FolderDone done;
};

struct BoxClient::Download {
    QString fileId, destination;
    Progress progress;
    Done done;
    // Counts "not ready" (202) answers; a new one is tried only while this stays within
    // kMaxRetries.
    int retries = 0;
};

struct BoxClient::Upload {
    QString folderId, source, name;
    // offset is where the next part to send starts, not how much has been confirmed.
    qint64 size = 0, offset = 0, partSize = 0;
    QUrl partUrl, commitUrl, abortUrl;
    // Digests come from threads of their own while the parts go up: each part's in order,
    // and the whole file's.
    std::shared_ptr<Digests> digests;
    QHash<qint64, QByteArray> partDigests; // by part number
    QByteArray wholeDigest;
    // Set when uploadPart stopped for a missing digest; the digest's arrival clears it and calls
    // uploadPart again.
    bool waitingForDigest = false;
    bool finished = false;
    // Parts in flight (several at once, as the service allows), and bytes sent of each.
    int inFlight = 0;
    QHash<qint64, qint64> sent;
    // A QMap keeps the records sorted by offset, so the commit lists the parts in file order
    // whatever order they finished in.
    QMap<qint64, QJsonValue> received; // the service's record of each part, by offset
    Progress progress;
    Done done;
    // Starts below zero so the first report always passes the throttle in reportSent.
    double reported = -1;
    int retries = 0;
};

BoxClient::BoxClient(BoxSession* session, QObject* parent) : QObject(parent), m_session(session) {}

BoxClient::~BoxClient() {
    cancelAll();
}

void BoxClient::cancelAll() {
    // A transfer that goes takes its request (and a partial download) with it, unheard.
    const auto transfers = std::exchange(m_transfers, {});
    for (HttpTransfer* transfer : transfers) {
        transfer->onFinished = nullptr;
        transfer->onProgress = nullptr;
        delete transfer;
    }
    for (const auto& hashing : std::exchange(m_hashing, {}))
        if (const auto digests = hashing.lock())
            digests->stop = true;
    fnd::RunLoop::cancel(this);
}

// Codes without a text here give an empty string.
QString BoxClient::readableError(int code) {
    switch (code) {
    case 0:
    case 100:
        return QStringLiteral("Unknown error.");
    case 1:
        return QStringLiteral("Network operation successful");
    case 2:
        return QStringLiteral("User not logged in.");
    case 3:
        return QStringLiteral("User does not have the correct permissions.");
    case 4:
        return QStringLiteral("Invalid name.");
    case 5:
        return QStringLiteral("User is already registered.");
    case 6:
        return QStringLiteral("Disk error.");
    case 7:
        return QStringLiteral("Protected write error");
    case 8:
        return QStringLiteral("Unknown folder ID. Possibly the folder specified no longer exists.");
    case 9:
        return QStringLiteral("Operation didn't complete because it was canceled by the user.");
    case 10:
        return QStringLiteral("The sync has already completed.");
    case 11:
        return QStringLiteral("There was an internal problem with your request.");
    default:
        return {};
    }
}

CloudResult BoxClient::resultFor(const HttpResult& http) {
    using Cause = CloudResult::Cause;
    const int status = http.status;
    // The order matters. Local file trouble, cancellation and an absent answer come first, then a
    // cut-short answer, and only then the HTTP status and the body's error code.
    if (http.failure == HttpFailure::LocalFile)
        return failed(kDiskError, Cause::LocalFile, http.message, status);
    if (http.failure == HttpFailure::Cancelled)
        return failed(kCancelled, Cause::Cancelled, readableError(kCancelled), status);
    // Status 0 with a message means no answer came at all.
    if (http.failure == HttpFailure::Unreachable || (status == 0 && !http.message.isEmpty()))
        return failed(kUnknown, Cause::Unreachable, http.message, status);
    if (!http.message.isEmpty()) // answered, but cut short or without the file
        return failed(kServerProblem, Cause::Service, http.message, status);
    if (status >= 200 && status <= 299) {
        CloudResult ok;
        ok.status = status;
        ok.bytes = http.saved;
        ok.code = kSuccess;
        return ok;
    }
    // The body's code is read only for non-2xx answers. Because it is checked before 403, a 403
    // carrying "storage_limit_exceeded" reads as a full account, not as missing permission.
    const QString code = QJsonDocument::fromJson(http.body).object().value(QStringLiteral("code")).toString();
    if (status == 401)
        return failed(kNotLoggedIn, Cause::Refused, readableError(kNotLoggedIn), status);
    if (code == QLatin1String("storage_limit_exceeded"))
        return failed(kDiskError, Cause::Service, tr("Your Box account is full."), status);
    if (status == 403)
        return failed(kNoPermission, Cause::Service, readableError(kNoPermission), status);
    if (status == 404)
        return failed(kUnknownFolder, Cause::Service, readableError(kUnknownFolder), status);
    if (status == 409)
        return failed(kInvalidName, Cause::Service,
                      tr("An item with this name is already in this Box folder."), status);
    if (code == QLatin1String("item_name_invalid"))
        return failed(kInvalidName, Cause::Service, readableError(kInvalidName), status);
    if (status == 429)
        return failed(kServerProblem, Cause::Service, tr("Box is busy. Please try again later."), status);
    if (status >= 500)
        return failed(kServerProblem, Cause::Service,
                      tr("Box is not available right now. Please try again later."), status);
    return failed(kServerProblem, Cause::Service,
                  readableError(kServerProblem) + QStringLiteral(" (HTTP %1)").arg(status), status);
}

QString BoxClient::messageOf(const CloudResult& result) {
    return result.message.isEmpty() ? readableError(result.code) : result.message;
}

void BoxClient::later(std::function<void()> fn) {
    // Queued, so a callback never runs inside the call that started the operation.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// --- Requests ---

void BoxClient::send(const std::shared_ptr<Call>& call) {
    if (!call->authorized) {
        sendWith(call, QString());
        return;
    }
    // A missing token is reported as an HTTP 401, so resultFor maps it to "not logged in" like a
    // real refusal.
    const auto refused = [call] {
        HttpResult result;
        result.status = 401;
        call->done(result);
    };
    if (!m_session) {
        later(refused);
        return;
    }
    m_session->withAccessToken(this, [this, call, refused](const QString& token) {
        // Nothing is sent without a token.
        if (token.isEmpty())
            refused();
        else
            sendWith(call, token);
    });
}

void BoxClient::sendWith(const std::shared_ptr<Call>& call, const QString& token) {
    auto* transfer = new HttpTransfer(this);
    transfer->request = call->request;
    // The token is added to the transfer's copy only. The call's request stays bare, so a resend
    // with a renewed token carries one Authorization header, not two.
    if (call->authorized)
        transfer->request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    transfer->request.headers.append({"User-Agent", BoxSession::userAgent()});
    transfer->onFinished = [this, call, transfer, token](const HttpResult& result) {
        finished(call, transfer, result, token);
    };
    m_transfers.insert(transfer);
    // The call's start hook gets the transfer before it starts, so the progress callbacks it
    // installs see the first byte.
    if (call->started)
        call->started(transfer);
    transfer->start();
}

void BoxClient::finished(const std::shared_ptr<Call>& call, HttpTransfer* transfer, const HttpResult& result,
                         const QString& token) {
    // The transfer is removed from tracking and deleted later, not now, because this runs from
    // inside the transfer's own finish callback.
    m_transfers.remove(transfer);
    transfer->deleteLater();
    // A refused token is renewed once, then the call goes again.
    if (result.status == 401 && call->authorized && !call->renewed && m_session) {
        call->renewed = true;
        m_session->refreshAccessToken(token, this, [this, call](const QString& renewed) {
            if (renewed.isEmpty()) {
                HttpResult refused;
                refused.status = 401;
                call->done(refused);
                return;
            }
            sendWith(call, renewed);
        });
        return;
    }
    // 202 is left out of the log because it is an expected "not ready yet" answer that the callers
    // retry.
    if (!result.ok() && result.status != 202)
        fnd::Log::error(QStringLiteral("Box: %1 %2 answered HTTP %3 %4")
                            .arg(QString::fromLatin1(call->request.method), call->request.url.path())
                            .arg(result.status)
                            .arg(result.message));
    call->done(result);
}

// --- Listing ---

void BoxClient::loadFolder(const QString& folderId, FolderDone done) {
    auto listing = std::make_shared<Listing>();
    listing->done = std::move(done);
    // Failures found before any request are still delivered asynchronously, through later.
    if (!isId(folderId) || !m_session) {
        later([listing] {
            listing->done(BoxEntry(),
                          failed(kUnknownFolder, CloudResult::Cause::Service, readableError(kUnknownFolder)));
        });
        return;
    }
    auto call = std::make_shared<Call>();
    call->request.url = QUrl(m_session->apiBase + QStringLiteral("/folders/") + folderId);
    call->request.url.setQuery(QStringLiteral("fields=id,type,name,modified_at"));
    call->done = [this, listing, folderId](const HttpResult& result) {
        if (!result.ok()) {
            listing->done(BoxEntry(), resultFor(result));
            return;
        }
        listing->folder = entryFrom(QJsonDocument::fromJson(result.body).object());
        // The pages are asked for by the id asked for, never by one the answer names.
        listing->folder.id = folderId;
        listing->folder.isFolder = true;
        // The folder's own record comes first; its entries follow page by page into
        // listing->folder.
        listPage(listing);
    };
    send(call);
}

void BoxClient::listPage(const std::shared_ptr<Listing>& listing) {
    // Without a session the listing stops here, and done is not called.
    if (!m_session)
        return;
    auto call = std::make_shared<Call>();
    call->request.url = QUrl(m_session->apiBase + QStringLiteral("/folders/") + listing->folder.id +
                             QStringLiteral("/items"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("fields"), QStringLiteral("id,type,name,size,modified_at"));
    q.addQueryItem(QStringLiteral("limit"), QString::number(pageLimit));
    q.addQueryItem(QStringLiteral("usemarker"), QStringLiteral("true"));
    // The marker from the previous page selects the next one; the first page has none.
    if (!listing->marker.isEmpty())
        q.addQueryItem(QStringLiteral("marker"),
                       QString::fromLatin1(QUrl::toPercentEncoding(listing->marker)));
    call->request.url.setQuery(q);
    call->done = [this, listing](const HttpResult& result) {
        if (!result.ok()) {
            listing->done(BoxEntry(), resultFor(result));
            return;
        }
        ++listing->pages;
        const QJsonObject page = QJsonDocument::fromJson(result.body).object();
        for (const QJsonValue& v : page.value(QStringLiteral("entries")).toArray()) {
            // Web links are neither files nor folders here; an id that is not one is never used.
            const BoxEntry entry = entryFrom(v.toObject());
            const QString type = v.toObject().value(QStringLiteral("type")).toString();
            if ((type == QLatin1String("file") || type == QLatin1String("folder")) && isId(entry.id))
                listing->folder.entries.append(entry);
        }
        const QString next = page.value(QStringLiteral("next_marker")).toString();
        if (!next.isEmpty()) {
            // A service that keeps answering "more" (or comes back to a page) is not followed on.
            if (listing->seen.contains(next) || listing->pages >= maxListingPages ||
                listing->folder.entries.size() >= maxListingEntries) {
                listing->done(BoxEntry(), failed(kServerProblem, CloudResult::Cause::Service,
                                                 listingStoppedMessage(listing->folder.entries.size(),
                                                                       maxListingEntries)));
                return;
            }
            listing->seen.insert(next);
            listing->marker = next;
            listPage(listing);
            return;
        }
        // fileCount counts only entries that are not folders.
        listing->folder.fileCount =
            int(std::count_if(listing->folder.entries.begin(), listing->folder.entries.end(),
                              [](const BoxEntry& e) { return !e.isFolder; }));
        CloudResult ok;
        ok.status = result.status;
        ok.code = kSuccess;
        listing->done(listing->folder, ok);
    };
    send(call);
}

// --- Download ---

void BoxClient::download(const QString& fileId, const QString& localPath, Progress progress, Done done) {
    auto download = std::make_shared<Download>();
    download->fileId = fileId;
    download->destination = localPath;
    download->progress = std::move(progress);
    download->done = std::move(done);
    if (!isId(fileId) || !m_session) {
        later([download] {
            download->done(
                failed(kUnknownFolder, CloudResult::Cause::Service, readableError(kUnknownFolder)));
        });
        return;
    }
    // A folder there is never replaced: nothing is asked for.
    if (fnd::FileOps::isDirectory(localPath)) {
        later([download] {
            download->done(failed(kDiskError, CloudResult::Cause::LocalFile,
                                  tr("A folder with this name is already there.")));
        });
        return;
    }
    fetchContent(download);
}

// The content address sends to a signed address that answers with the file; the answer
// gathers beside the target and replaces it only once whole. A "not ready yet" (202) is
// asked again later and never touches the target.
void BoxClient::fetchContent(const std::shared_ptr<Download>& download) {
    auto call = std::make_shared<Call>();
    call->request.url =
        QUrl(m_session->apiBase + QStringLiteral("/files/") + download->fileId + QStringLiteral("/content"));
    // The content address answers with a redirect, and saveTo streams the body to the destination,
    // gathering it beside the target first.
    call->request.followRedirects = true;
    call->request.saveTo = download->destination;
    call->started = [download](HttpTransfer* transfer) {
        transfer->onProgress = [download](const HttpProgress& p) {
            // Progress is reported only when the answer states its length; the fraction is capped
            // at 1.0.
            if (download->progress && p.receiveTotal > 0)
                download->progress(std::min(1.0, double(p.received) / double(p.receiveTotal)));
        };
    };
    call->done = [this, download](const HttpResult& result) {
        // Retries 1 to kMaxRetries each wait for Retry-After. The next 202 after that ends the
        // download with its own message.
        if (result.status == 202 && ++download->retries <= kMaxRetries) {
            fnd::RunLoop::after(this, retryAfter(result), [this, download] { fetchContent(download); });
            return;
        }
        const CloudResult outcome = result.status == 202 ? failed(kServerProblem, CloudResult::Cause::Service,
                                                                  tr("Box has not got the file ready yet. "
                                                                     "Please try again later."),
                                                                  202)
                                                         : resultFor(result);
        // Success always reports 1.0, even when no length was ever known.
        if (outcome.ok() && download->progress)
            download->progress(1.0);
        download->done(outcome);
    };
    send(call);
}

// --- Upload ---

void BoxClient::upload(const QString& folderId, const QString& sourcePath, const QString& name,
                       const QString& /*contentType*/, Done done, Progress progress) {
    using Cause = CloudResult::Cause;
    auto upload = std::make_shared<Upload>();
    upload->folderId = folderId;
    upload->source = sourcePath;
    upload->name = name;
    upload->done = std::move(done);
    upload->progress = std::move(progress);
    // The size is read before the checks, so uploadDone can report it as the byte count on
    // success.
    const QFileInfo info(sourcePath);
    upload->size = info.size();
    // Every early failure goes through uploadDone later, so done always arrives asynchronously.
    const auto failLater = [this, upload](const CloudResult& result) {
        later([this, upload, result] { uploadDone(upload, result); });
    };
    if (!isId(folderId) || !m_session) {
        failLater(failed(kUnknownFolder, Cause::Service, readableError(kUnknownFolder)));
        return;
    }
    // A slash would make the name a path, so it is refused before any request.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        failLater(failed(kInvalidName, Cause::Service, readableError(kInvalidName)));
        return;
    }
    if (!info.isFile() || !info.isReadable()) {
        failLater(failed(kDiskError, Cause::LocalFile, tr("The file could not be read.")));
        return;
    }
    // Files of chunkedUploadFrom bytes or more go through an upload session; smaller ones go as
    // one form.
    if (upload->size >= chunkedUploadFrom)
        startSession(upload);
    else
        uploadWhole(upload);
}

void BoxClient::reportSent(const std::shared_ptr<Upload>& upload, qint64 sent) {
    if (!upload->progress || upload->size <= 0)
        return;
    const double fraction = std::min(1.0, double(sent) / double(upload->size));
    // Reports are throttled to steps of 0.1%, except 1.0, which always goes out. From 0.5, a new
    // 0.5004 is skipped while 0.5012 is reported.
    if (fraction - upload->reported < 0.001 && fraction < 1.0)
        return;
    upload->reported = fraction;
    upload->progress(fraction);
}

void BoxClient::uploadWhole(const std::shared_ptr<Upload>& upload) {
    // A form of two parts, the attributes before the file, as the service requires; the
    // file streams from disk between the two pieces of text.
    const QByteArray boundary =
        "pagewick-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    const QByteArray attributes =
        json({{QStringLiteral("name"), upload->name},
              {QStringLiteral("parent"), QJsonObject{{QStringLiteral("id"), upload->folderId}}}});
    auto call = std::make_shared<Call>();
    call->request.method = "POST";
    call->request.url = QUrl(m_session->uploadBase + QStringLiteral("/files/content"));
    call->request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
    call->request.addBody("--" + boundary +
                          "\r\nContent-Disposition: form-data; name=\"attributes\"\r\n\r\n" + attributes +
                          "\r\n--" + boundary +
                          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"upload\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n");
    call->request.addBodyFile(upload->source);
    call->request.addBody("\r\n--" + boundary + "--\r\n");
    call->started = [this, upload](HttpTransfer* transfer) {
        transfer->onProgress = [this, upload](const HttpProgress& p) { reportSent(upload, p.sent); };
    };
    call->done = [this, upload](const HttpResult& result) { uploadDone(upload, resultFor(result)); };
    send(call);
}

void BoxClient::startSession(const std::shared_ptr<Upload>& upload) {
    auto call = std::make_shared<Call>();
    call->request.method = "POST";
    call->request.url = QUrl(m_session->uploadBase + QStringLiteral("/files/upload_sessions"));
    call->request.headers = {{"Content-Type", "application/json"}};
    call->request.addBody(json({{QStringLiteral("folder_id"), upload->folderId},
                                {QStringLiteral("file_size"), double(upload->size)},
                                {QStringLiteral("file_name"), upload->name}}));
    call->done = [this, upload](const HttpResult& result) {
        if (!result.ok()) {
            uploadDone(upload, resultFor(result));
            return;
        }
        const QJsonObject session = QJsonDocument::fromJson(result.body).object();
        const QJsonObject endpoints = session.value(QStringLiteral("session_endpoints")).toObject();
        // A part_size that is not a count becomes 0, which the usability check below rejects.
        upload->partSize = jsonCount(session.value(QStringLiteral("part_size"))).value_or(0);
        upload->partUrl = QUrl(endpoints.value(QStringLiteral("upload_part")).toString());
        upload->commitUrl = QUrl(endpoints.value(QStringLiteral("commit")).toString());
        upload->abortUrl = QUrl(endpoints.value(QStringLiteral("abort")).toString());
        // The token goes only to the upload host; a part size the file cannot be cut into
        // (none, or parts beyond count) ends the upload.
        const QUrl host(m_session ? m_session->uploadBase : QString());
        // For example, a 50 MiB file with 8 MiB parts gives 50 / 8 = 6 parts in integer division,
        // well below kMaxParts.
        const bool usable = upload->partSize > 0 && upload->size / upload->partSize < kMaxParts;
        if (!usable || !sameOrigin(upload->partUrl, host) || !sameOrigin(upload->commitUrl, host)) {
            // A foreign abort address is dropped, so uploadDone will not send the token there.
            if (!sameOrigin(upload->abortUrl, host))
                upload->abortUrl.clear();
            uploadDone(upload, failed(kServerProblem, CloudResult::Cause::Service,
                                      tr("Box answered the upload in a way that cannot be followed.")));
            return;
        }
        // Hashing starts before the first part, since each part needs its digest before it can go.
        startDigests(upload);
        uploadPart(upload);
    };
    send(call);
}

// Threads of their own read the file for the digests: the parts' (each part's goes in its
// head, so they must keep ahead of the sending) shared among a few, and the whole file's
// (needed only at the commit) on one, in order.
void BoxClient::startDigests(const std::shared_ptr<Upload>& upload) {
    auto digests = std::make_shared<Digests>();
    upload->digests = digests;
    // Entries of uploads that have ended are pruned so the list does not grow.
    m_hashing.removeIf([](const std::weak_ptr<Digests>& d) { return d.expired(); });
    m_hashing.append(digests);
    const QByteArray source = QFile::encodeName(upload->source);
    const qint64 size = upload->size, partSize = upload->partSize;
    QPointer<BoxClient> self(this);
    // Results come back on the client's thread, and only while the upload goes on.
    using Deliver = std::function<void(BoxClient*, const std::shared_ptr<Upload>&)>;
    // Results are posted to the application object rather than to this client, which may be gone
    // by then. The QPointer and the finished flag decide whether they are still applied.
    const auto deliver = [self, upload](Deliver fn) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, upload, fn = std::move(fn)] {
                if (self && !upload->finished)
                    fn(self.data(), upload);
            },
            Qt::QueuedConnection);
    };
    // Hashes the steps `first`, `first + stride`, ... of [0, size) cut in steps of `step`, handing
    // each step's digest (empty: unreadable) on with its number.
    const auto hashSteps = [digests, source, size](qint64 step, qint64 first, qint64 stride,
                                                   const std::function<void(qint64, QByteArray)>& each) {
        // Each thread opens the file itself, so reads on different threads do not share a file
        // position. If the open fails, one empty digest reports the failure.
        const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            each(first, {});
            return;
        }
        QByteArray buffer(kHashBlock, Qt::Uninitialized);
        bool ok = true;
        // With two hashers, thread 0 hashes parts 0, 2, 4, … and thread 1 hashes parts 1, 3, 5, ….
        // A failed part ends that thread's run after reporting it empty.
        for (qint64 n = first; ok && n * step < size && !digests->stop; n += stride) {
            Sha1 hash;
            // The last step is shorter. For size 20 and step 8, part 2 covers bytes 16 to 19, a
            // length of 4.
            ok = hashRange(fd, n * step, std::min(step, size - n * step), buffer, hash, digests->stop);
            each(n, ok ? hash.base64() : QByteArray());
        }
        ::close(fd);
    };
    for (qint64 first = 0; first < kPartHashers; ++first)
        QThreadPool::globalInstance()->start([hashSteps, partSize, first, deliver] {
            hashSteps(partSize, first, kPartHashers, [&deliver](qint64 part, const QByteArray& digest) {
                deliver([part, digest](BoxClient* client, const std::shared_ptr<Upload>& u) {
                    u->partDigests.insert(part, digest);
                    if (std::exchange(u->waitingForDigest, false))
                        client->uploadPart(u);
                });
            });
        });
    QThreadPool::globalInstance()->start([hashSteps, size, deliver] {
        // One step covering the whole file; the max keeps the step from being zero.
        hashSteps(std::max<qint64>(size, 1), 0, 1, [&deliver](qint64, const QByteArray& digest) {
            deliver([digest](BoxClient* client, const std::shared_ptr<Upload>& u) {
                // "-" marks an unreadable file, because an empty value already means "not arrived
                // yet".
                u->wholeDigest = digest.isEmpty() ? QByteArray("-") : digest;
                if (std::exchange(u->waitingForDigest, false))
                    client->uploadPart(u);
            });
        });
    });
}

// Sends the parts whose digests are there, a few at once; commits once every part is in.
void BoxClient::uploadPart(const std::shared_ptr<Upload>& upload) {
    if (upload->finished)
        return;
    const CloudResult unreadable =
        failed(kDiskError, CloudResult::Cause::LocalFile, tr("The file could not be read."));
    // Up to kPartsAtOnce parts are in flight. For size 20 and part size 8, parts go at offsets 0,
    // 8 and 16, with indexes 0, 1 and 2.
    while (upload->inFlight < kPartsAtOnce && upload->offset < upload->size) {
        const qint64 index = upload->offset / upload->partSize;
        if (!upload->partDigests.contains(index)) {
            upload->waitingForDigest = true; // its arrival sends on
            return;
        }
        // An empty digest means the hasher could not read this part, so the upload ends as a local
        // file failure.
        if (upload->partDigests.value(index).isEmpty()) {
            uploadDone(upload, unreadable);
            return;
        }
        sendPart(upload, upload->offset, std::min(upload->partSize, upload->size - upload->offset),
                 upload->partDigests.value(index));
        // After the last part, offset can pass size (24 for size 20), which ends the loop.
        upload->offset += upload->partSize;
    }
    // The commit waits until every part has been sent and answered.
    if (upload->inFlight > 0 || upload->offset < upload->size)
        return;
    if (upload->wholeDigest.isEmpty()) {
        upload->waitingForDigest = true;
        return;
    }
    if (upload->wholeDigest == "-") {
        uploadDone(upload, unreadable);
        return;
    }
    commitSession(upload);
}

void BoxClient::sendPart(const std::shared_ptr<Upload>& upload, qint64 offset, qint64 length,
                         const QByteArray& digest) {
    auto call = std::make_shared<Call>();
    call->request.method = "PUT";
    call->request.url = upload->partUrl;
    // Inclusive byte range. For offset 16, length 4 and size 20, it reads "bytes 16-19/20".
    call->request.headers = {{"Content-Type", "application/octet-stream"},
                             {"Content-Range", "bytes " + QByteArray::number(offset) + '-' +
                                                   QByteArray::number(offset + length - 1) + '/' +
                                                   QByteArray::number(upload->size)},
                             {"Digest", "sha=" + digest},
                             // The part goes at once, without a round trip to be asked for it.
                             {"Expect", ""}};
    call->request.addBodyFile(upload->source, offset, length);
    call->started = [this, upload, offset](HttpTransfer* transfer) {
        transfer->onProgress = [this, upload, offset](const HttpProgress& p) {
            // Each part's progress is stored by offset and the sum over all parts is reported, so
            // parallel parts add up rather than overwrite each other.
            upload->sent[offset] = p.sent;
            qint64 total = 0;
            for (const qint64 bytes : std::as_const(upload->sent))
                total += bytes;
            reportSent(upload, total);
        };
    };
    // Counted before sending, so the loop in uploadPart sees this part in flight at once.
    ++upload->inFlight;
    call->done = [this, upload, offset, length](const HttpResult& result) {
        // The count drops before the finished check, so it stays accurate for parts that return
        // after the upload has ended.
        --upload->inFlight;
        if (upload->finished)
            return;
        if (!result.ok()) {
            uploadDone(upload, resultFor(result));
            return;
        }
        // A finished part counts in full, even if its last progress report fell short.
        upload->sent[offset] = length;
        upload->received.insert(offset,
                                QJsonDocument::fromJson(result.body).object().value(QStringLiteral("part")));
        uploadPart(upload);
    };
    send(call);
}

void BoxClient::commitSession(const std::shared_ptr<Upload>& upload) {
    auto call = std::make_shared<Call>();
    call->request.method = "POST";
    call->request.url = upload->commitUrl;
    call->request.headers = {{"Content-Type", "application/json"}, {"Digest", "sha=" + upload->wholeDigest}};
    // The service's part records go back in offset order, together with the whole file's digest.
    QJsonArray parts;
    for (const QJsonValue& part : std::as_const(upload->received))
        parts.append(part);
    call->request.addBody(json({{QStringLiteral("parts"), parts}}));
    call->done = [this, upload](const HttpResult& result) {
        // Parts still being put together: the commit is asked again a little later.
        if (result.status == 202 && ++upload->retries <= kMaxRetries) {
            fnd::RunLoop::after(this, retryAfter(result), [this, upload] { commitSession(upload); });
            return;
        }
        uploadDone(upload,
                   result.status == 202
                       ? failed(kServerProblem, CloudResult::Cause::Service,
                                tr("Box did not finish putting the file together. Please try again."), 202)
                       : resultFor(result));
    };
    send(call);
}

void BoxClient::uploadDone(const std::shared_ptr<Upload>& upload, const CloudResult& result) {
    // finished is set first, so parts, digests and retries that arrive later are ignored, and the
    // hashers are told to stop.
    upload->finished = true;
    if (upload->digests)
        upload->digests->stop = true;
    // A session that did not end in a file is given up at the service (not waited for).
    if (!result.ok() && upload->abortUrl.isValid() && m_session &&
        sameOrigin(upload->abortUrl, QUrl(m_session->uploadBase))) {
        auto abort = std::make_shared<Call>();
        abort->request.method = "DELETE";
        abort->request.url = upload->abortUrl;
        // The abort's own result is ignored.
        abort->done = [](const HttpResult&) {};
        send(abort);
    }
    // Cleared so that no later failure sends a second abort.
    upload->abortUrl.clear();
    CloudResult outcome = result;
    if (outcome.ok())
        outcome.bytes = upload->size;
    if (upload->done)
        upload->done(outcome);
}
