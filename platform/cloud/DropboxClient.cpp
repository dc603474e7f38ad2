#include "cloud/DropboxClient.h"

#include "cloud/DropboxSession.h"
#include "cloud/HttpTransfer.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <optional>

namespace {

// The nested tags of an error answer: {"error":{".tag":"path","path":{".tag":"not_found"}}}
// gives "path/not_found".
QString errorTag(const QByteArray& body) {
    QJsonObject level = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject();
    QStringList tags;
    while (!level.isEmpty() && tags.size() < 8) {
        const QString tag = level.value(QStringLiteral(".tag")).toString();
        if (tag.isEmpty())
            break;
        tags << tag;
        QJsonObject next = level.value(tag).toObject();
        if (next.isEmpty())
            next = level.value(QStringLiteral("reason")).toObject();
        level = next;
    }
    if (tags.isEmpty()) // OAuth-style or plain answers
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString();
    return tags.join(QLatin1Char('/'));
}

QString reasonFor(int status, const QString& tag) {
    if (status == 0)
        return DropboxClient::tr("Dropbox could not be reached. Check the network connection.");
    if (status == 401)
        return DropboxClient::tr("The link to your Dropbox has ended. Link the account again.");
    if (status == 403)
        return DropboxClient::tr("Dropbox refused access.");
    if (status == 429)
        return DropboxClient::tr("Dropbox is busy. Please try again later.");
    if (status >= 500)
        return DropboxClient::tr("Dropbox is not available right now. Please try again later.");
    if (status == 409 || status == 507) {
        if (tag.contains(QLatin1String("not_found")))
            return DropboxClient::tr("It is no longer in your Dropbox.");
        if (tag.contains(QLatin1String("insufficient_space")) || status == 507)
            return DropboxClient::tr("Your Dropbox is full.");
        if (tag.contains(QLatin1String("conflict")))
            return DropboxClient::tr("An item with this name is already there.");
        if (tag.contains(QLatin1String("no_write_permission")))
            return DropboxClient::tr("You may not change this Dropbox folder.");
        if (tag.contains(QLatin1String("unsupported_file")))
            return DropboxClient::tr("This kind of file cannot be downloaded.");
        if (tag.contains(QLatin1String("incorrect_offset")))
            return DropboxClient::tr("The upload was interrupted.");
    }
    return DropboxClient::tr("Dropbox refused the request (HTTP %1).").arg(status);
}

DropboxError makeError(const QString& what, int status, const QString& tag) {
    DropboxError error;
    error.status = status;
    error.tag = tag;
    error.authorization = status == 401;
    error.message = what + QLatin1Char(' ') + reasonFor(status, tag);
    return error;
}

DropboxEntry entryFrom(const QJsonObject& o, const QString& folder) {
    DropboxEntry e;
    e.isDirectory = o.value(QStringLiteral(".tag")).toString() == QLatin1String("folder");
    e.path = o.value(QStringLiteral("path_display")).toString();
    if (e.path.isEmpty()) {
        const QString name = o.value(QStringLiteral("name")).toString();
        e.path = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + name;
    }
    e.lastModified =
        QDateTime::fromString(o.value(QStringLiteral("server_modified")).toString(), Qt::ISODate);
    e.totalBytes = qint64(o.value(QStringLiteral("size")).toDouble());
    e.rev = o.value(QStringLiteral("rev")).toString();
    return e;
}

} // namespace

struct DropboxClient::Call {
    bool contentHost = false;
    QString endpoint;
    QByteArray arg;
    QByteArray json;
    // Sets the body or the file the answer goes to (again after a renewed token).
    std::function<void(HttpRequest&)> prepare;
    HttpHeaders headers;
    bool renewed = false;
    QString what; // the start of a failure message
    std::function<void(HttpTransfer*)> started;
    // `error` set on failure; the result's status is 0 when no answer came.
    std::function<void(const HttpResult&, const DropboxError*)> done;
};

struct DropboxClient::Download {
    QString remote, destination, what;
    QString rev; // later pieces ask for the revision the first one came from
    std::unique_ptr<QTemporaryFile> temp;
    qint64 expected = -1, received = 0;
    double reported = -1;
};

struct DropboxClient::Upload {
    QString remotePath, source, parentRev;
    qint64 size = 0, offset = 0;
    QString sessionId;
    double reported = -1;
};

DropboxClient::DropboxClient(DropboxSession* session, QObject* parent)
    : QObject(parent), m_session(session) {}

DropboxClient::~DropboxClient() {
    cancelAll();
}

void DropboxClient::cancelAll() {
    const auto transfers = m_transfers;
    m_transfers.clear();
    for (HttpTransfer* transfer : transfers) {
        // Going, a transfer stops and reports nothing.
        delete transfer;
        DropboxSession::noteRequestStopped();
    }
}

QByteArray DropboxClient::headerArg(const QJsonObject& arg) {
    const QString json = QString::fromUtf8(QJsonDocument(arg).toJson(QJsonDocument::Compact));
    QByteArray out;
    out.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() < 0x7f)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out;
}

QString DropboxClient::apiPath(const QString& path) {
    QString p = path;
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (!p.isEmpty() && !p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return p;
}

// --- Requests ---

void DropboxClient::send(const std::shared_ptr<Call>& call) {
    if (!m_session) {
        fail(call, tr("No Dropbox account is linked."));
        return;
    }
    const QString uid = m_session->userIds().value(0);
    m_session->withCredentials(
        uid, this, [this, call](std::optional<DropboxCredentials> creds, const QString&) {
            // Nothing is sent without a token: either no account, or its token cannot be read.
            if (!creds) {
                fail(call, m_session && m_session->isLinked()
                               ? tr("The Dropbox sign-in could not be read from the credential store.")
                               : tr("No Dropbox account is linked."));
                return;
            }
            sendWith(call, *creds);
        });
}

void DropboxClient::fail(const std::shared_ptr<Call>& call, const QString& reason) {
    DropboxError error;
    error.message = call->what + QLatin1Char(' ') + reason;
    QMetaObject::invokeMethod(
        this, [call, error] { call->done(HttpResult(), &error); }, Qt::QueuedConnection);
}

void DropboxClient::sendWith(const std::shared_ptr<Call>& call, const DropboxCredentials& creds) {
    if (!m_session)
        return;
    auto* transfer = new HttpTransfer(this);
    HttpRequest& request = transfer->request;
    request.method = "POST";
    request.url =
        (call->contentHost ? m_session->contentBase : m_session->apiBase).resolved(QUrl(call->endpoint));
    request.headers = {{"Authorization", "Bearer " + creds.accessToken.toUtf8()},
                       {"User-Agent", DropboxSession::userAgent()}};
    if (!call->arg.isEmpty())
        request.headers.emplaceBack("Dropbox-API-Arg", call->arg);
    request.headers.append(call->headers);
    if (!call->contentHost) {
        request.headers.emplaceBack("Content-Type", "application/json");
        request.addBody(call->json);
    } else {
        // The content host takes only octet streams; an empty body needs the type too.
        request.headers.emplaceBack("Content-Type", "application/octet-stream");
    }
    if (call->prepare)
        call->prepare(request);
    transfer->onFinished = [this, call, transfer](const HttpResult& result) {
        finished(call, transfer, result);
    };
    DropboxSession::noteRequestStarted();
    m_transfers.insert(transfer);
    if (call->started)
        call->started(transfer);
    transfer->start();
}

void DropboxClient::finished(const std::shared_ptr<Call>& call, HttpTransfer* transfer,
                             const HttpResult& result) {
    m_transfers.remove(transfer);
    transfer->deleteLater();
    DropboxSession::noteRequestStopped();
    const int status = result.status;
    if (result.ok()) {
        call->done(result, nullptr);
        return;
    }
    if (!result.message.isEmpty()) {
        // Cut short, never answered, or a local file failed: the transfer's own reason.
        DropboxError error;
        error.status = status;
        error.message =
            call->what + QLatin1Char(' ') +
            (result.failure == HttpFailure::Unreachable ? reasonFor(0, QString()) : result.message);
        call->done(result, &error);
        return;
    }
    const QByteArray& body = result.body;
    const QString tag = status ? errorTag(body) : QString();
    const QString uid = m_session ? m_session->userIds().value(0) : QString();
    if (status == 401 && m_session) {
        if (!call->renewed && tag.startsWith(QLatin1String("expired_access_token"))) {
            call->renewed = true;
            m_session->refreshAccessToken(uid, this, [this, call, uid](bool ok) {
                if (ok) {
                    send(call);
                    return;
                }
                const DropboxError error = makeError(call->what, 401, QStringLiteral("expired_access_token"));
                call->done(HttpResult(), &error);
                if (m_session)
                    m_session->reportAuthorizationFailure(uid);
            });
            return;
        }
        const DropboxError error = makeError(call->what, 401, tag);
        call->done(result, &error);
        if (m_session)
            m_session->reportAuthorizationFailure(uid);
        return;
    }
    const DropboxError error = makeError(call->what, status, tag);
    call->done(result, &error);
}

// --- Listing ---

void DropboxClient::loadMetadata(const QString& path) {
    auto folder = std::make_shared<DropboxEntry>();
    folder->path = apiPath(path).isEmpty() ? QStringLiteral("/") : apiPath(path);
    folder->isDirectory = true;
    listPage(folder, QString(), false);
}

void DropboxClient::listPage(const std::shared_ptr<DropboxEntry>& folder, const QString& cursor,
                             bool restarted) {
    auto call = std::make_shared<Call>();
    call->what = tr("The Dropbox folder could not be listed.");
    if (cursor.isEmpty()) {
        call->endpoint = QStringLiteral("/2/files/list_folder");
        call->json = QJsonDocument(QJsonObject{{QStringLiteral("path"), apiPath(folder->path)},
                                               {QStringLiteral("recursive"), false},
                                               {QStringLiteral("include_deleted"), false}})
                         .toJson(QJsonDocument::Compact);
    } else {
        call->endpoint = QStringLiteral("/2/files/list_folder/continue");
        call->json =
            QJsonDocument(QJsonObject{{QStringLiteral("cursor"), cursor}}).toJson(QJsonDocument::Compact);
    }
    call->done = [this, folder, restarted](const HttpResult& result, const DropboxError* error) {
        if (error) {
            // A cursor the service no longer knows: list the folder again from the start, once.
            if (error->status == 409 && error->tag == QLatin1String("reset") && !restarted) {
                folder->contents.clear();
                listPage(folder, QString(), true);
                return;
            }
            if (m_delegate)
                m_delegate->clientLoadMetadataFailed(this, *error);
            return;
        }
        const QJsonObject page = QJsonDocument::fromJson(result.body).object();
        for (const QJsonValue& v : page.value(QStringLiteral("entries")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString tag = o.value(QStringLiteral(".tag")).toString();
            if (tag == QLatin1String("file") || tag == QLatin1String("folder"))
                folder->contents.append(entryFrom(o, folder->path));
        }
        const QString next = page.value(QStringLiteral("cursor")).toString();
        if (page.value(QStringLiteral("has_more")).toBool() && !next.isEmpty()) {
            listPage(folder, next, restarted);
            return;
        }
        if (m_delegate)
            m_delegate->clientLoadedMetadata(this, *folder);
    };
    send(call);
}

// --- Download ---

void DropboxClient::loadFile(const QString& path, const QString& destinationPath) {
    auto download = std::make_shared<Download>();
    download->remote = apiPath(path);
    download->destination = destinationPath;
    const QString name = fnd::FileOps::lastPathComponent(destinationPath);
    const QString what = tr("\u201c%1\u201d could not be downloaded.").arg(name);
    const auto failLater = [this, download, what](const QString& reason) {
        DropboxError error;
        error.message = what + QLatin1Char(' ') + reason;
        QMetaObject::invokeMethod(
            this, [this, download, error] { downloadDone(download, &error); }, Qt::QueuedConnection);
    };
    if (fnd::FileOps::isDirectory(destinationPath)) {
        failLater(tr("A folder with this name is already there."));
        return;
    }
    // The bytes gather beside the target, so the final move never crosses file systems.
    const QString folder = fnd::FileOps::deletingLastPathComponent(destinationPath);
    download->temp = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + name +
                                                      QStringLiteral(".XXXXXX.part"));
    if (!download->temp->open()) {
        failLater(tr("The chosen folder cannot be written to."));
        return;
    }

    download->what = what;
    loadPiece(download);
}

void DropboxClient::loadPiece(const std::shared_ptr<Download>& download) {
    // The file comes in pieces of one revision, each written straight into the temporary file.
    auto call = std::make_shared<Call>();
    call->contentHost = true;
    call->endpoint = QStringLiteral("/2/files/download");
    const QString path = download->rev.isEmpty() ? download->remote : QStringLiteral("rev:") + download->rev;
    call->arg = headerArg(QJsonObject{{QStringLiteral("path"), path}});
    const qint64 start = download->received;
    call->headers.append({"Range", "bytes=" + QByteArray::number(start) + '-' +
                                       QByteArray::number(start + downloadPieceSize - 1)});
    call->what = download->what;
    // A piece sent again (after a renewed token) starts where it started before.
    call->prepare = [download, start](HttpRequest& request) {
        request.writeInto = int(download->temp->handle());
        request.writeOffset = start;
    };
    const auto report = [this, download](qint64 received) {
        if (download->expected <= 0 || !m_delegate)
            return;
        const double fraction = std::min(1.0, double(received) / double(download->expected));
        if (fraction - download->reported >= 0.001 || (fraction >= 1.0 && download->reported < 1.0)) {
            download->reported = fraction;
            m_delegate->clientLoadProgress(this, fraction, download->destination);
        }
    };
    call->started = [download, report, start](HttpTransfer* transfer) {
        auto bodyIsFile = std::make_shared<bool>(false);
        transfer->onHead = [download, start, bodyIsFile](int status, const HttpHeaders& headers) {
            // Only a successful answer's body is the file.
            *bodyIsFile = status == 206 || (status == 200 && start == 0);
            HttpResult head;
            head.headers = headers;
            const QJsonObject result = QJsonDocument::fromJson(head.header("dropbox-api-result")).object();
            if (download->rev.isEmpty())
                download->rev = result.value(QStringLiteral("rev")).toString();
            if (result.contains(QStringLiteral("size")))
                download->expected = qint64(result.value(QStringLiteral("size")).toDouble());
            else if (const QByteArray range = head.header("content-range"); range.contains('/'))
                download->expected = range.mid(range.lastIndexOf('/') + 1).toLongLong();
        };
        transfer->onProgress = [report, start, bodyIsFile](const HttpProgress& progress) {
            if (*bodyIsFile)
                report(start + progress.received);
        };
    };
    call->done = [this, download, report, start](const HttpResult& result, const DropboxError* error) {
        const QString what = download->what;
        // Nothing to send from an empty file: the first piece is out of range.
        if (error && error->status == 416 && start == 0 && download->expected <= 0) {
            download->expected = 0;
            downloadDone(download, nullptr);
            return;
        }
        if (error) {
            downloadDone(download, error);
            return;
        }
        const int status = result.status;
        if (status != 206 && !(status == 200 && start == 0)) {
            DropboxError local;
            local.status = status;
            local.message = what + QLatin1Char(' ') + reasonFor(status, QString());
            downloadDone(download, &local);
            return;
        }
        download->received = start + result.saved;
        report(download->received);
        // A service that ignores the range sends the whole file at once.
        const bool whole = status == 200;
        if (download->expected < 0)
            download->expected = whole ? download->received : -1;
        const bool more = !whole && download->received > start &&
                          (download->expected < 0 || download->received < download->expected);
        if (more) {
            loadPiece(download);
            return;
        }
        DropboxError local;
        if (download->expected >= 0 && download->received != download->expected)
            local.message = what + QLatin1Char(' ') + tr("The transfer was cut short.");
        downloadDone(download, local.message.isEmpty() ? nullptr : &local);
    };
    send(call);
}

void DropboxClient::downloadDone(const std::shared_ptr<Download>& download, const DropboxError* error) {
    DropboxError failure = error ? *error : DropboxError();
    if (!error) {
        const QString what = tr("\u201c%1\u201d could not be saved.")
                                 .arg(fnd::FileOps::lastPathComponent(download->destination));
        // Asking for the name gives an unnamed temporary file its name in the folder first.
        const QString named = download->temp->fileName();
        download->temp->close();
        // A folder that appeared meanwhile is never replaced; a file is, in one step.
        download->temp->setAutoRemove(false);
        const QString reason = HttpTransfer::moveIntoPlace(named, download->destination);
        if (!reason.isEmpty())
            failure.message = what + QLatin1Char(' ') + reason;
    }
    download->temp.reset();
    if (!m_delegate)
        return;
    if (failure.message.isEmpty())
        m_delegate->clientLoadedFile(this, download->destination);
    else
        m_delegate->clientLoadFileFailed(this, failure);
}

// --- Upload ---

void DropboxClient::uploadFile(const QString& filename, const QString& toPath, const QString& parentRev,
                               const QString& sourcePath) {
    auto upload = std::make_shared<Upload>();
    upload->remotePath = apiPath(toPath) + QLatin1Char('/') + filename;
    upload->source = sourcePath;
    upload->parentRev = parentRev;
    const QFileInfo info(sourcePath);
    upload->size = info.size();
    if (!info.isFile() || !info.isReadable() || filename.isEmpty() || filename.contains(QLatin1Char('/'))) {
        DropboxError error;
        error.message = tr("\u201c%1\u201d could not be uploaded.").arg(filename) + QLatin1Char(' ') +
                        tr("The file could not be read.");
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (m_delegate)
                    m_delegate->clientUploadFileFailed(this, error);
            },
            Qt::QueuedConnection);
        return;
    }
    uploadStep(upload);
}

void DropboxClient::uploadStep(const std::shared_ptr<Upload>& upload) {
    const bool single = upload->size <= singleUploadLimit;
    const qint64 left = upload->size - upload->offset;
    const qint64 chunk = single ? upload->size : std::min(uploadChunkSize, left);
    const bool starting = !single && upload->sessionId.isEmpty();
    const bool last = single || (!starting && left <= uploadChunkSize);

    QJsonObject commit{{QStringLiteral("path"), upload->remotePath},
                       {QStringLiteral("autorename"), true},
                       {QStringLiteral("mute"), false}};
    if (upload->parentRev.isEmpty())
        commit.insert(QStringLiteral("mode"), QStringLiteral("add"));
    else
        commit.insert(QStringLiteral("mode"), QJsonObject{{QStringLiteral(".tag"), QStringLiteral("update")},
                                                          {QStringLiteral("update"), upload->parentRev}});
    const QJsonObject cursor{{QStringLiteral("session_id"), upload->sessionId},
                             {QStringLiteral("offset"), double(upload->offset)}};

    auto call = std::make_shared<Call>();
    call->contentHost = true;
    call->what =
        tr("\u201c%1\u201d could not be uploaded.").arg(fnd::FileOps::lastPathComponent(upload->remotePath));
    if (single) {
        call->endpoint = QStringLiteral("/2/files/upload");
        call->arg = headerArg(commit);
    } else if (starting) {
        call->endpoint = QStringLiteral("/2/files/upload_session/start");
        call->arg = headerArg(QJsonObject{{QStringLiteral("close"), false}});
    } else if (!last) {
        call->endpoint = QStringLiteral("/2/files/upload_session/append_v2");
        call->arg =
            headerArg(QJsonObject{{QStringLiteral("cursor"), cursor}, {QStringLiteral("close"), false}});
    } else {
        call->endpoint = QStringLiteral("/2/files/upload_session/finish");
        call->arg =
            headerArg(QJsonObject{{QStringLiteral("cursor"), cursor}, {QStringLiteral("commit"), commit}});
    }
    const QString source = upload->source;
    const qint64 offset = upload->offset;
    call->prepare = [source, offset, chunk](HttpRequest& request) {
        request.addBodyFile(source, offset, chunk);
    };
    call->started = [this, upload, offset](HttpTransfer* transfer) {
        transfer->onProgress = [this, upload, offset](const HttpProgress& progress) {
            if (!m_delegate || upload->size <= 0)
                return;
            const double fraction = std::min(1.0, double(offset + progress.sent) / double(upload->size));
            if (fraction - upload->reported < 0.001 && !(fraction >= 1.0 && upload->reported < 1.0))
                return;
            upload->reported = fraction;
            m_delegate->clientUploadProgress(this, fraction, upload->remotePath, upload->source);
        };
    };
    call->done = [this, upload, starting, last, chunk](const HttpResult& result, const DropboxError* error) {
        if (error) {
            if (m_delegate)
                m_delegate->clientUploadFileFailed(this, *error);
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(result.body).object();
        if (starting) {
            upload->sessionId = answer.value(QStringLiteral("session_id")).toString();
            if (upload->sessionId.isEmpty()) {
                DropboxError broken = makeError(tr("\u201c%1\u201d could not be uploaded.")
                                                    .arg(fnd::FileOps::lastPathComponent(upload->remotePath)),
                                                502, QString());
                if (m_delegate)
                    m_delegate->clientUploadFileFailed(this, broken);
                return;
            }
        }
        upload->offset += chunk;
        if (!last) {
            uploadStep(upload);
            return;
        }
        if (m_delegate && upload->reported < 1.0) {
            upload->reported = 1.0;
            m_delegate->clientUploadProgress(this, 1.0, upload->remotePath, upload->source);
        }
        DropboxEntry entry = entryFrom(answer, fnd::FileOps::deletingLastPathComponent(upload->remotePath));
        if (m_delegate)
            m_delegate->clientUploadedFile(this, entry.path.isEmpty() ? upload->remotePath : entry.path,
                                           upload->source, entry);
    };
    send(call);
}
