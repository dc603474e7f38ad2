#include "cloud/BoxClient.h"

#include "cloud/BoxSession.h"
#include "cloud/FileSlice.h"
#include "cloud/StagedDownload.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <algorithm>

namespace {

// Answers of "not ready yet" (202) are asked again at most this often.
constexpr int kMaxRetries = 5;

int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// Ids are strings of digits; anything else never reaches an address.
bool isId(const QString& id) {
    return !id.isEmpty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int codeFor(int status, const QByteArray& body) {
    if (status == 0)
        return BoxClient::kUnknown;
    if (isSuccess(status))
        return BoxClient::kSuccess;
    const QString code = QJsonDocument::fromJson(body).object().value(QStringLiteral("code")).toString();
    if (status == 401)
        return BoxClient::kNotLoggedIn;
    if (code == QLatin1String("storage_limit_exceeded"))
        return BoxClient::kDiskError;
    if (status == 403)
        return BoxClient::kNoPermission;
    if (status == 404)
        return BoxClient::kUnknownFolder;
    if (status == 409 || code == QLatin1String("item_name_invalid"))
        return BoxClient::kInvalidName;
    return BoxClient::kServerProblem;
}

BoxEntry entryFrom(const QJsonObject& o) {
    BoxEntry e;
    e.id = o.value(QStringLiteral("id")).toString();
    e.name = o.value(QStringLiteral("name")).toString();
    e.isFolder = o.value(QStringLiteral("type")).toString() == QLatin1String("folder");
    e.updated = QDateTime::fromString(o.value(QStringLiteral("modified_at")).toString(), Qt::ISODate);
    e.size = qint64(o.value(QStringLiteral("size")).toDouble());
    return e;
}

double retryAfter(QNetworkReply* reply) {
    bool ok = false;
    const double seconds = reply->rawHeader("Retry-After").toDouble(&ok);
    return ok ? std::clamp(seconds, 0.0, 60.0) : 1.0;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

} // namespace

struct BoxClient::Call {
    QByteArray method = "GET";
    QUrl url;
    bool authorized = true;
    bool renewed = false;
    bool streamsBody = false;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A streamed body, made (again after a renewed token) when the request is sent.
    std::function<QIODevice*()> bodyDevice;
    std::function<QHttpMultiPart*()> multipart;
    std::function<void(QNetworkReply*)> started;
    // `reply` is null when no request could be made; `status` 0 when no answer came.
    std::function<void(QNetworkReply* reply, int status, const QByteArray& body)> done;
};

struct BoxClient::Listing {
    BoxEntry folder;
    QString marker;
    FolderDone done;
};

struct BoxClient::Download {
    QString fileId;
    StagedDownload staged;
    Progress progress;
    Done done;
    qint64 expected = -1, received = 0;
    double reported = -1;
    bool writeFailed = false;
    int retries = 0;
};

struct BoxClient::Upload {
    QString folderId, source, name;
    qint64 size = 0, offset = 0, partSize = 0;
    QUrl partUrl, commitUrl, abortUrl;
    QJsonArray parts;
    QCryptographicHash whole{QCryptographicHash::Sha1};
    QByteArray wholeDigest;
    Progress progress;
    Done done;
    double reported = -1;
    int retries = 0;
};

BoxClient::BoxClient(BoxSession* session, QObject* parent) : QObject(parent), m_session(session) {}

BoxClient::~BoxClient() {
    cancelAll();
}

void BoxClient::cancelAll() {
    const auto replies = std::exchange(m_replies, {});
    for (QNetworkReply* reply : replies) {
        // Nothing of the reply may reach this client again.
        disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    fnd::RunLoop::cancel(this);
}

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

void BoxClient::later(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

QNetworkReply* BoxClient::track(QNetworkReply* reply) {
    m_replies.insert(reply);
    return reply;
}

// --- Requests ---

void BoxClient::send(const std::shared_ptr<Call>& call) {
    if (!call->authorized) {
        sendWith(call, QString());
        return;
    }
    if (!m_session) {
        later([call] { call->done(nullptr, 401, {}); });
        return;
    }
    m_session->withAccessToken(this, [this, call](const QString& token) {
        // Nothing is sent without a token.
        if (token.isEmpty()) {
            call->done(nullptr, 401, {});
            return;
        }
        sendWith(call, token);
    });
}

void BoxClient::sendWith(const std::shared_ptr<Call>& call, const QString& token) {
    if (!m_session)
        return;
    QNetworkRequest request(call->url);
    if (call->authorized)
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::UserAgentHeader, BoxSession::userAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : std::as_const(call->headers))
        request.setRawHeader(name, value);

    QNetworkAccessManager& network = m_session->network();
    QNetworkReply* reply = nullptr;
    if (call->multipart) {
        QHttpMultiPart* parts = call->multipart();
        if (!parts) {
            call->done(nullptr, 0, {});
            return;
        }
        reply = network.sendCustomRequest(request, call->method, parts);
        parts->setParent(reply);
    } else if (call->bodyDevice) {
        QIODevice* body = call->bodyDevice();
        if (!body || !body->open(QIODevice::ReadOnly)) {
            delete body;
            call->done(nullptr, 0, {});
            return;
        }
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        reply = network.sendCustomRequest(request, call->method, body);
        body->setParent(reply);
    } else {
        reply = network.sendCustomRequest(request, call->method, call->body);
    }
    track(reply);
    if (call->started)
        call->started(reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, call, reply, token] { finished(call, reply, token); });
}

void BoxClient::finished(const std::shared_ptr<Call>& call, QNetworkReply* reply, const QString& token) {
    m_replies.remove(reply);
    reply->deleteLater();
    const int status = statusOf(reply);
    // A refused token is renewed once, then the call goes again.
    if (status == 401 && call->authorized && !call->renewed && m_session) {
        call->renewed = true;
        m_session->refreshAccessToken(token, this, [this, call](const QString& renewed) {
            if (renewed.isEmpty())
                call->done(nullptr, 401, {});
            else
                sendWith(call, renewed);
        });
        return;
    }
    if (!isSuccess(status) && status != 302 && status != 202)
        fnd::Log::error(QStringLiteral("Box: %1 %2 answered HTTP %3")
                            .arg(QString::fromLatin1(call->method), call->url.path())
                            .arg(status));
    const bool keepsBody = !call->streamsBody || !isSuccess(status);
    call->done(reply, status, keepsBody ? reply->readAll() : QByteArray());
}

// --- Listing ---

void BoxClient::loadFolder(const QString& folderId, FolderDone done) {
    auto listing = std::make_shared<Listing>();
    listing->done = std::move(done);
    if (!isId(folderId)) {
        later([listing] { listing->done(BoxEntry(), kUnknownFolder); });
        return;
    }
    auto call = std::make_shared<Call>();
    call->url = QUrl(m_session ? m_session->apiBase + QStringLiteral("/folders/") + folderId : QString());
    call->url.setQuery(QStringLiteral("fields=id,type,name,modified_at"));
    call->done = [this, listing](QNetworkReply*, int status, const QByteArray& body) {
        if (!isSuccess(status)) {
            listing->done(BoxEntry(), codeFor(status, body));
            return;
        }
        listing->folder = entryFrom(QJsonDocument::fromJson(body).object());
        listing->folder.isFolder = true;
        listPage(listing);
    };
    send(call);
}

void BoxClient::listPage(const std::shared_ptr<Listing>& listing) {
    auto call = std::make_shared<Call>();
    call->url = QUrl(m_session ? m_session->apiBase + QStringLiteral("/folders/") + listing->folder.id +
                                     QStringLiteral("/items")
                               : QString());
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("fields"), QStringLiteral("id,type,name,size,modified_at"));
    q.addQueryItem(QStringLiteral("limit"), QString::number(pageLimit));
    q.addQueryItem(QStringLiteral("usemarker"), QStringLiteral("true"));
    if (!listing->marker.isEmpty())
        q.addQueryItem(QStringLiteral("marker"),
                       QString::fromLatin1(QUrl::toPercentEncoding(listing->marker)));
    call->url.setQuery(q);
    call->done = [this, listing](QNetworkReply*, int status, const QByteArray& body) {
        if (!isSuccess(status)) {
            listing->done(BoxEntry(), codeFor(status, body));
            return;
        }
        const QJsonObject page = QJsonDocument::fromJson(body).object();
        for (const QJsonValue& v : page.value(QStringLiteral("entries")).toArray()) {
            const BoxEntry entry = entryFrom(v.toObject());
            // Web links are neither files nor folders here.
            const QString type = v.toObject().value(QStringLiteral("type")).toString();
            if (type == QLatin1String("file") || type == QLatin1String("folder"))
                listing->folder.entries.append(entry);
        }
        const QString next = page.value(QStringLiteral("next_marker")).toString();
        if (!next.isEmpty() && next != listing->marker) {
            listing->marker = next;
            listPage(listing);
            return;
        }
        listing->folder.fileCount =
            int(std::count_if(listing->folder.entries.begin(), listing->folder.entries.end(),
                              [](const BoxEntry& e) { return !e.isFolder; }));
        listing->done(listing->folder, kSuccess);
    };
    send(call);
}

// --- Download ---

void BoxClient::download(const QString& fileId, const QString& localPath, Progress progress, Done done) {
    auto download = std::make_shared<Download>();
    download->fileId = fileId;
    download->progress = std::move(progress);
    download->done = std::move(done);
    if (!isId(fileId)) {
        later([this, download] { downloadDone(download, kUnknownFolder); });
        return;
    }
    if (const QString problem = download->staged.open(localPath); !problem.isEmpty()) {
        fnd::Log::error(QStringLiteral("Box: ") + problem);
        later([this, download] { downloadDone(download, kDiskError); });
        return;
    }
    fetchContent(download, QUrl());
}

// The content address answers with the file, or sends to a signed address (which takes
// no token) that answers with it.
void BoxClient::fetchContent(const std::shared_ptr<Download>& download, const QUrl& location) {
    auto call = std::make_shared<Call>();
    const bool signedAddress = location.isValid();
    call->authorized = !signedAddress;
    call->url = signedAddress ? location
                              : QUrl(m_session ? m_session->apiBase + QStringLiteral("/files/") +
                                                     download->fileId + QStringLiteral("/content")
                                               : QString());
    call->streamsBody = true;
    const auto drain = [download](QNetworkReply* reply) {
        const QByteArray data = reply->readAll();
        if (data.isEmpty() || download->writeFailed)
            return;
        if (download->staged.file().write(data) != data.size()) {
            download->writeFailed = true;
            reply->abort();
            return;
        }
        download->received += data.size();
        if (download->expected > 0 && download->progress) {
            const double fraction = std::min(1.0, double(download->received) / double(download->expected));
            if (fraction - download->reported >= 0.001 || fraction >= 1.0) {
                download->reported = fraction;
                download->progress(fraction);
            }
        }
    };
    call->started = [download, drain](QNetworkReply* reply) {
        // A request sent again (after a renewed token) starts the file again.
        download->received = 0;
        download->staged.file().resize(0);
        download->staged.file().seek(0);
        reply->setReadBufferSize(1 << 20);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, download] {
            if (statusOf(reply) == 200)
                download->expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, drain] {
            // Only a successful answer's body is the file.
            if (statusOf(reply) == 200)
                drain(reply);
        });
    };
    call->done = [this, download, drain, signedAddress](QNetworkReply* reply, int status,
                                                        const QByteArray& body) {
        if (status == 302 && reply && !signedAddress) {
            const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (next.isValid() &&
                (next.scheme() == QLatin1String("https") || next.scheme() == QLatin1String("http"))) {
                fetchContent(download, next);
                return;
            }
        }
        if (status == 202 && reply && ++download->retries <= kMaxRetries) {
            const double wait = retryAfter(reply);
            fnd::RunLoop::after(this, wait, [this, download, signedAddress, url = reply->url()] {
                fetchContent(download, signedAddress ? url : QUrl());
            });
            return;
        }
        if (status == 200 && reply)
            drain(reply);
        if (download->writeFailed) {
            downloadDone(download, kDiskError);
            return;
        }
        if (status != 200) {
            downloadDone(download, status == 302 ? kServerProblem : codeFor(status, body));
            return;
        }
        if (download->expected >= 0 && download->received != download->expected) {
            downloadDone(download, kServerProblem);
            return;
        }
        if (const QString problem = download->staged.commit(); !problem.isEmpty()) {
            fnd::Log::error(QStringLiteral("Box: the download could not be saved: ") + problem);
            downloadDone(download, kDiskError);
            return;
        }
        downloadDone(download, kSuccess);
    };
    send(call);
}

void BoxClient::downloadDone(const std::shared_ptr<Download>& download, int code) {
    // Whatever was not put in place goes now.
    download->staged = StagedDownload();
    if (download->done)
        download->done(code);
}

// --- Upload ---

void BoxClient::upload(const QString& folderId, const QString& sourcePath, const QString& name,
                       const QString& /*contentType*/, Done done, Progress progress) {
    auto upload = std::make_shared<Upload>();
    upload->folderId = folderId;
    upload->source = sourcePath;
    upload->name = name;
    upload->done = std::move(done);
    upload->progress = std::move(progress);
    const QFileInfo info(sourcePath);
    upload->size = info.size();
    if (!isId(folderId)) {
        later([this, upload] { uploadDone(upload, kUnknownFolder); });
        return;
    }
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        later([this, upload] { uploadDone(upload, kInvalidName); });
        return;
    }
    if (!info.isFile() || !info.isReadable()) {
        later([this, upload] { uploadDone(upload, kDiskError); });
        return;
    }
    if (upload->size >= chunkedUploadFrom)
        startSession(upload);
    else
        uploadWhole(upload);
}

void BoxClient::uploadWhole(const std::shared_ptr<Upload>& upload) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = QUrl(m_session ? m_session->uploadBase + QStringLiteral("/files/content") : QString());
    // The attributes come before the file, as the service requires.
    const QByteArray attributes =
        QJsonDocument(
            QJsonObject{{QStringLiteral("name"), upload->name},
                        {QStringLiteral("parent"), QJsonObject{{QStringLiteral("id"), upload->folderId}}}})
            .toJson(QJsonDocument::Compact);
    const QString source = upload->source;
    call->multipart = [attributes, source]() -> QHttpMultiPart* {
        auto* file = new QFile(source);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return nullptr;
        }
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart meta;
        meta.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"attributes\""));
        meta.setBody(attributes);
        parts->append(meta);
        QHttpPart content;
        content.setHeader(QNetworkRequest::ContentDispositionHeader,
                          QByteArrayLiteral("form-data; name=\"file\"; filename=\"upload\""));
        content.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        content.setBodyDevice(file);
        file->setParent(parts);
        parts->append(content);
        return parts;
    };
    call->started = [this, upload](QNetworkReply* reply) {
        connect(reply, &QNetworkReply::uploadProgress, this, [upload](qint64 sent, qint64 total) {
            if (upload->progress && total > 0)
                upload->progress(std::min(1.0, double(sent) / double(total)));
        });
    };
    call->done = [this, upload](QNetworkReply*, int status, const QByteArray& body) {
        uploadDone(upload, codeFor(status, body));
    };
    send(call);
}

void BoxClient::startSession(const std::shared_ptr<Upload>& upload) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url =
        QUrl(m_session ? m_session->uploadBase + QStringLiteral("/files/upload_sessions") : QString());
    call->headers = {{"Content-Type", "application/json"}};
    call->body = QJsonDocument(QJsonObject{{QStringLiteral("folder_id"), upload->folderId},
                                           {QStringLiteral("file_size"), double(upload->size)},
                                           {QStringLiteral("file_name"), upload->name}})
                     .toJson(QJsonDocument::Compact);
    call->done = [this, upload](QNetworkReply*, int status, const QByteArray& body) {
        if (!isSuccess(status)) {
            uploadDone(upload, codeFor(status, body));
            return;
        }
        const QJsonObject session = QJsonDocument::fromJson(body).object();
        const QJsonObject endpoints = session.value(QStringLiteral("session_endpoints")).toObject();
        upload->partSize = qint64(session.value(QStringLiteral("part_size")).toDouble());
        upload->partUrl = QUrl(endpoints.value(QStringLiteral("upload_part")).toString());
        upload->commitUrl = QUrl(endpoints.value(QStringLiteral("commit")).toString());
        upload->abortUrl = QUrl(endpoints.value(QStringLiteral("abort")).toString());
        // The token goes only to the upload host.
        const QUrl host(m_session ? m_session->uploadBase : QString());
        if (upload->partSize <= 0 || !sameOrigin(upload->partUrl, host) ||
            !sameOrigin(upload->commitUrl, host)) {
            upload->abortUrl.clear();
            uploadDone(upload, kServerProblem);
            return;
        }
        uploadPart(upload);
    };
    send(call);
}

void BoxClient::uploadPart(const std::shared_ptr<Upload>& upload) {
    if (upload->offset >= upload->size) {
        upload->wholeDigest = upload->whole.result().toBase64();
        commitSession(upload);
        return;
    }
    const qint64 offset = upload->offset;
    const qint64 length = std::min(upload->partSize, upload->size - offset);
    // Each part carries its own digest; the whole file's grows part by part.
    QCryptographicHash part(QCryptographicHash::Sha1);
    FileSlice slice(upload->source, offset, length);
    if (!slice.open(QIODevice::ReadOnly)) {
        uploadDone(upload, kDiskError);
        return;
    }
    qint64 hashed = 0;
    while (hashed < length) {
        const QByteArray block = slice.read(std::min<qint64>(1 << 20, length - hashed));
        if (block.isEmpty())
            break;
        part.addData(block);
        upload->whole.addData(block);
        hashed += block.size();
    }
    if (hashed != length) {
        uploadDone(upload, kDiskError);
        return;
    }

    auto call = std::make_shared<Call>();
    call->method = "PUT";
    call->url = upload->partUrl;
    call->headers = {{"Content-Type", "application/octet-stream"},
                     {"Content-Range", "bytes " + QByteArray::number(offset) + '-' +
                                           QByteArray::number(offset + length - 1) + '/' +
                                           QByteArray::number(upload->size)},
                     {"Digest", "sha=" + part.result().toBase64()}};
    const QString source = upload->source;
    call->bodyDevice = [source, offset, length] { return new FileSlice(source, offset, length); };
    call->started = [this, upload, offset](QNetworkReply* reply) {
        connect(reply, &QNetworkReply::uploadProgress, this, [upload, offset](qint64 sent, qint64) {
            if (!upload->progress || upload->size <= 0)
                return;
            const double fraction = std::min(1.0, double(offset + sent) / double(upload->size));
            if (fraction - upload->reported < 0.001 && fraction < 1.0)
                return;
            upload->reported = fraction;
            upload->progress(fraction);
        });
    };
    call->done = [this, upload, length](QNetworkReply*, int status, const QByteArray& body) {
        if (!isSuccess(status)) {
            uploadDone(upload, codeFor(status, body));
            return;
        }
        upload->parts.append(QJsonDocument::fromJson(body).object().value(QStringLiteral("part")));
        upload->offset += length;
        uploadPart(upload);
    };
    send(call);
}

void BoxClient::commitSession(const std::shared_ptr<Upload>& upload) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = upload->commitUrl;
    call->headers = {{"Content-Type", "application/json"}, {"Digest", "sha=" + upload->wholeDigest}};
    call->body =
        QJsonDocument(QJsonObject{{QStringLiteral("parts"), upload->parts}}).toJson(QJsonDocument::Compact);
    call->done = [this, upload](QNetworkReply* reply, int status, const QByteArray& body) {
        // Parts still being put together: the commit is asked again a little later.
        if (status == 202 && reply && ++upload->retries <= kMaxRetries) {
            fnd::RunLoop::after(this, retryAfter(reply), [this, upload] { commitSession(upload); });
            return;
        }
        uploadDone(upload, status == 202 ? kServerProblem : codeFor(status, body));
    };
    send(call);
}

void BoxClient::uploadDone(const std::shared_ptr<Upload>& upload, int code) {
    // A session that did not end in a file is given up at the service (not waited for).
    if (code != kSuccess && upload->abortUrl.isValid() && m_session &&
        sameOrigin(upload->abortUrl, QUrl(m_session->uploadBase))) {
        auto abort = std::make_shared<Call>();
        abort->method = "DELETE";
        abort->url = upload->abortUrl;
        abort->done = [](QNetworkReply*, int, const QByteArray&) {};
        send(abort);
    }
    upload->abortUrl.clear();
    if (upload->done)
        upload->done(code);
}
