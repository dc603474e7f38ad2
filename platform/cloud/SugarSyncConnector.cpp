#include "cloud/SugarSyncConnector.h"

#include "cloud/StreamedDownload.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QByteArray kXml = QByteArrayLiteral("application/xml; charset=UTF-8");

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// <root><a>..</a><b>..</b></root> as a map of the root's child elements' texts.
QHash<QString, QString> childTexts(QXmlStreamReader& xml) {
    QHash<QString, QString> out;
    while (xml.readNextStartElement())
        out.insert(xml.name().toString(),
                   xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    return out;
}

QByteArray document(const QString& root, const QList<QPair<QString, QString>>& children) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(root);
    for (const auto& [name, value] : children)
        xml.writeTextElement(name, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

SugarSyncItem itemFrom(const QHash<QString, QString>& fields) {
    SugarSyncItem item;
    item.displayName = fields.value(QStringLiteral("displayName"));
    item.ref = QUrl(fields.value(QStringLiteral("ref")));
    item.contents = QUrl(fields.value(QStringLiteral("contents")));
    item.size = fields.value(QStringLiteral("size")).toLongLong();
    item.fileData = QUrl(fields.value(QStringLiteral("fileData")));
    item.lastModified = fields.value(QStringLiteral("lastModified"));
    item.presentOnServer = fields.value(QStringLiteral("presentOnServer")) != QLatin1String("false");
    return item;
}

QString reasonFor(int status) {
    if (status == 0)
        return SugarSyncConnector::tr("SugarSync could not be reached. Check the network connection.");
    if (status == 401 || status == 403)
        return SugarSyncConnector::tr("SugarSync refused the sign-in.");
    if (status == 404)
        return SugarSyncConnector::tr("It is no longer in your SugarSync.");
    if (status >= 500)
        return SugarSyncConnector::tr("SugarSync is not available right now. Please try again later.");
    return SugarSyncConnector::tr("SugarSync refused the request (HTTP %1).").arg(status);
}

} // namespace

struct SugarSyncConnector::Call {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QString bodyFile; // streamed as the body (PUT)
    bool authorized = true;
    bool renewed = false;
    QPointer<QObject> context;
    bool bound = false;
    std::function<void(QNetworkReply*)> started;
    // `error` empty on success; `reply` is null when no request could be made.
    std::function<void(QNetworkReply* reply, const QByteArray& body, const QString& error)> done;

    bool alive() const { return !bound || context; }
    void finish(QNetworkReply* reply, const QByteArray& body, const QString& error) const {
        if (alive() && done)
            done(reply, body, error);
    }
};

SugarSyncConnector::SugarSyncConnector(const QString& applicationId, const QString& accessKey,
                                       const QString& privateAccessKey, const QString& userAgent)
    : m_applicationId(applicationId), m_accessKey(accessKey), m_privateAccessKey(privateAccessKey),
      m_userAgent(userAgent) {}

SugarSyncConnector::~SugarSyncConnector() {
    signOut();
}

QNetworkAccessManager& SugarSyncConnector::network() {
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

bool SugarSyncConnector::isAllowedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

bool SugarSyncConnector::isServiceUrl(const QUrl& url) const {
    return isAllowedUrl(url) && url.scheme() == apiBase.scheme() &&
           url.host().compare(apiBase.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               apiBase.port(apiBase.scheme() == QLatin1String("https") ? 443 : 80);
}

QNetworkRequest SugarSyncConnector::requestFor(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    // The token is the service's own: it never goes to another host.
    if (!m_accessToken.isEmpty() && isServiceUrl(url))
        request.setRawHeader("Authorization", m_accessToken.toUtf8());
    return request;
}

QNetworkReply* SugarSyncConnector::track(QNetworkReply* reply) {
    m_replies.insert(reply);
    return reply;
}

void SugarSyncConnector::untrack(QNetworkReply* reply) {
    m_replies.remove(reply);
    reply->deleteLater();
}

void SugarSyncConnector::signOut() {
    m_refreshToken.clear();
    m_accessToken.clear();
    m_userUrl.clear();
    const auto replies = m_replies;
    m_replies.clear();
    for (QNetworkReply* reply : replies) {
        disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    const auto downloads = m_downloads;
    m_downloads.clear();
    qDeleteAll(downloads);
}

// --- Requests ---

void SugarSyncConnector::send(const std::shared_ptr<Call>& call) {
    const auto failLater = [this, call](const QString& error) {
        QMetaObject::invokeMethod(
            this, [call, error] { call->finish(nullptr, {}, error); }, Qt::QueuedConnection);
    };
    if (!isServiceUrl(call->url)) {
        failLater(call->url.isEmpty() ? tr("SugarSync gave no address for this.")
                                      : tr("This address does not belong to SugarSync."));
        return;
    }
    if (call->authorized && m_accessToken.isEmpty()) {
        failLater(tr("You are not signed in to SugarSync."));
        return;
    }
    QNetworkRequest request = requestFor(call->url);
    QNetworkReply* reply = nullptr;
    if (!call->bodyFile.isEmpty()) {
        auto* file = new QFile(call->bodyFile);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            failLater(tr("The file could not be read."));
            return;
        }
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = call->method == "PUT" ? network().put(request, file) : network().post(request, file);
        file->setParent(reply);
    } else if (call->method == "GET") {
        reply = network().get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, kXml);
        reply = network().post(request, call->body);
    }
    track(reply);
    if (call->started)
        call->started(reply);
    connect(reply, &QNetworkReply::finished, this, [this, call, reply] { finished(call, reply); });
}

void SugarSyncConnector::finished(const std::shared_ptr<Call>& call, QNetworkReply* reply) {
    untrack(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (reply->error() == QNetworkReply::NoError && isSuccess(status)) {
        call->finish(reply, body, QString());
        return;
    }
    // An access token lives about an hour: a new one from the refresh token, then once more.
    if (status == 401 && call->authorized && !call->renewed && !m_refreshToken.isEmpty()) {
        call->renewed = true;
        renewAccessToken([this, call](bool ok) {
            if (ok)
                send(call);
            else
                call->finish(nullptr, {}, reasonFor(401));
        });
        return;
    }
    call->finish(reply, body, reasonFor(status));
}

// --- Sign-in ---

void SugarSyncConnector::signIn(const QString& user, const QString& password, QObject* context, Done done) {
    m_refreshToken.clear();
    m_accessToken.clear();
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = apiBase.resolved(QUrl(QStringLiteral("/app-authorization")));
    call->authorized = false;
    call->context = context;
    call->bound = context != nullptr;
    call->body = document(QStringLiteral("appAuthorization"),
                          {{QStringLiteral("username"), user},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("application"), m_applicationId},
                           {QStringLiteral("accessKeyId"), m_accessKey},
                           {QStringLiteral("privateAccessKey"), m_privateAccessKey}});
    const QPointer<QObject> ctx(context);
    const bool bound = context != nullptr;
    call->done = [this, done, ctx, bound](QNetworkReply* reply, const QByteArray&, const QString& error) {
        const QString refresh = reply ? QString::fromUtf8(reply->rawHeader("Location")) : QString();
        if (!error.isEmpty() || refresh.isEmpty()) {
            done(error.isEmpty() ? tr("SugarSync gave no authorization.") : error);
            return;
        }
        m_refreshToken = refresh;
        renewAccessToken([done, ctx, bound](bool ok) {
            if (bound && !ctx)
                return;
            done(ok ? QString() : reasonFor(401));
        });
    };
    if (!isConfigured()) {
        QMetaObject::invokeMethod(
            this, [call] { call->finish(nullptr, {}, tr("This build has no SugarSync application keys.")); },
            Qt::QueuedConnection);
        return;
    }
    send(call);
}

void SugarSyncConnector::renewAccessToken(std::function<void(bool)> done) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = apiBase.resolved(QUrl(QStringLiteral("/authorization")));
    call->authorized = false;
    call->body = document(QStringLiteral("tokenAuthRequest"),
                          {{QStringLiteral("accessKeyId"), m_accessKey},
                           {QStringLiteral("privateAccessKey"), m_privateAccessKey},
                           {QStringLiteral("refreshToken"), m_refreshToken}});
    call->done = [this, done](QNetworkReply* reply, const QByteArray& body, const QString& error) {
        const QString access = reply ? QString::fromUtf8(reply->rawHeader("Location")) : QString();
        if (!error.isEmpty() || access.isEmpty()) {
            m_accessToken.clear();
            done(false);
            return;
        }
        m_accessToken = access;
        QXmlStreamReader xml(body);
        if (xml.readNextStartElement())
            m_userUrl = QUrl(childTexts(xml).value(QStringLiteral("user")));
        done(true);
    };
    send(call);
}

// --- User and listings ---

void SugarSyncConnector::getUser(QObject* context,
                                 std::function<void(const SugarSyncUser&, const QString& error)> done) {
    auto call = std::make_shared<Call>();
    call->method = "GET";
    call->url = m_userUrl.isValid() ? m_userUrl : apiBase.resolved(QUrl(QStringLiteral("/user")));
    call->context = context;
    call->bound = context != nullptr;
    call->done = [done](QNetworkReply*, const QByteArray& body, const QString& error) {
        SugarSyncUser user;
        if (!error.isEmpty()) {
            done(user, error);
            return;
        }
        QXmlStreamReader xml(body);
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("user")) {
            done(user, tr("SugarSync sent an unreadable answer."));
            return;
        }
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("quota")) {
                const auto quota = childTexts(xml);
                user.quotaLimit = quota.value(QStringLiteral("limit")).toLongLong();
                user.quotaUsage = quota.value(QStringLiteral("usage")).toLongLong();
                continue;
            }
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (name == QLatin1String("username"))
                user.username = text;
            else if (name == QLatin1String("nickname"))
                user.nickname = text;
            else if (name == QLatin1String("magicBriefcase"))
                user.magicBriefcase = QUrl(text);
            else if (name == QLatin1String("syncfolders"))
                user.syncfolders = QUrl(text);
            else if (name == QLatin1String("workspaces"))
                user.workspaces = QUrl(text);
        }
        done(user, QString());
    };
    send(call);
}

void SugarSyncConnector::listFolder(const QUrl& contents, QObject* context,
                                    std::function<void(const QList<SugarSyncItem>&, const QString&)> done) {
    listPage(contents, 0, std::make_shared<QList<SugarSyncItem>>(), context, std::move(done));
}

void SugarSyncConnector::listPage(const QUrl& contents, int start,
                                  const std::shared_ptr<QList<SugarSyncItem>>& items,
                                  QPointer<QObject> context,
                                  std::function<void(const QList<SugarSyncItem>&, const QString&)> done) {
    auto call = std::make_shared<Call>();
    call->method = "GET";
    call->url = contents;
    if (contents.isValid()) {
        QUrlQuery query(contents);
        query.removeAllQueryItems(QStringLiteral("start"));
        query.removeAllQueryItems(QStringLiteral("max"));
        query.addQueryItem(QStringLiteral("start"), QString::number(start));
        query.addQueryItem(QStringLiteral("max"), QString::number(pageSize));
        call->url.setQuery(query);
    }
    call->context = context;
    call->bound = !context.isNull();
    call->done = [this, contents, start, items, context, done](QNetworkReply*, const QByteArray& body,
                                                               const QString& error) {
        if (!error.isEmpty()) {
            done({}, error);
            return;
        }
        QXmlStreamReader xml(body);
        if (!xml.readNextStartElement()) {
            done({}, tr("SugarSync sent an unreadable answer."));
            return;
        }
        const QString more = xml.attributes().value(QStringLiteral("hasMore")).toString();
        int count = 0;
        while (xml.readNextStartElement()) {
            ++count;
            items->append(itemFrom(childTexts(xml)));
        }
        if (xml.hasError()) {
            done({}, tr("SugarSync sent an unreadable answer."));
            return;
        }
        // Without the attribute, a full page may have more behind it.
        const bool hasMore = more.isEmpty() ? count >= pageSize : more == QLatin1String("true");
        if (hasMore && count > 0) {
            listPage(contents, start + count, items, context, done);
            return;
        }
        done(*items, QString());
    };
    send(call);
}

// --- Upload ---

void SugarSyncConnector::createFile(const QString& name, const QString& mediaType, const QUrl& parent,
                                    QObject* context, std::function<void(const QUrl&, const QString&)> done) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = parent;
    call->context = context;
    call->bound = context != nullptr;
    call->body = document(QStringLiteral("file"),
                          {{QStringLiteral("displayName"), name}, {QStringLiteral("mediaType"), mediaType}});
    call->done = [done](QNetworkReply* reply, const QByteArray&, const QString& error) {
        const QUrl file = reply ? QUrl(QString::fromUtf8(reply->rawHeader("Location"))) : QUrl();
        if (error.isEmpty() && !file.isValid()) {
            done({}, tr("SugarSync gave no address for the new file."));
            return;
        }
        done(error.isEmpty() ? file : QUrl(), error);
    };
    send(call);
}

void SugarSyncConnector::uploadData(const QUrl& file, const QString& sourcePath, QObject* context,
                                    Progress progress, Done done) {
    auto call = std::make_shared<Call>();
    call->method = "PUT";
    if (file.isValid()) {
        call->url = file;
        call->url.setPath(file.path() + QStringLiteral("/data"));
    }
    call->bodyFile = sourcePath;
    call->context = context;
    call->bound = context != nullptr;
    call->started = [call, progress](QNetworkReply* reply) {
        if (!progress)
            return;
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [call, progress](qint64 sent, qint64 total) {
                             // The network layer ends with (0, 0): nothing to show.
                             if (total > 0 && call->alive())
                                 progress(sent, total);
                         });
    };
    call->done = [done](QNetworkReply*, const QByteArray&, const QString& error) { done(error); };
    send(call);
}

// --- Download ---

void SugarSyncConnector::getFileData(const QUrl& fileData, const QString& destination, QObject* context,
                                     Progress progress, Done done) {
    const QPointer<QObject> ctx(context);
    const bool bound = context != nullptr;
    const auto report = [ctx, bound, done](const QString& error) {
        if (!bound || ctx)
            done(error);
    };
    if (!isServiceUrl(fileData) || m_accessToken.isEmpty()) {
        const QString error = fileData.isEmpty()        ? tr("SugarSync gave no address for this.")
                              : !isServiceUrl(fileData) ? tr("This address does not belong to SugarSync.")
                                                        : tr("You are not signed in to SugarSync.");
        QMetaObject::invokeMethod(
            this, [report, error] { report(error); }, Qt::QueuedConnection);
        return;
    }
    auto attempt = std::make_shared<std::function<void(bool)>>();
    *attempt = [this, fileData, destination, ctx, bound, progress, report, attempt](bool renewed) {
        auto* download = new StreamedDownload(network(), requestFor(fileData), destination);
        m_downloads.insert(download);
        connect(download, &StreamedDownload::progress, download,
                [ctx, bound, progress](qint64 got, qint64 total) {
                    if (progress && (!bound || ctx))
                        progress(got, total);
                });
        connect(download, &StreamedDownload::finished, this,
                [this, download, renewed, report, attempt](const QString& error) {
                    m_downloads.remove(download);
                    download->deleteLater();
                    if (download->status() == 401 && !renewed && !m_refreshToken.isEmpty()) {
                        renewAccessToken([attempt, report](bool ok) {
                            if (ok) {
                                (*attempt)(true);
                                return;
                            }
                            report(reasonFor(401));
                            *attempt = nullptr;
                        });
                        return;
                    }
                    report(error);
                    // The function holds itself; let it go once the download is over.
                    *attempt = nullptr;
                });
        download->start();
    };
    (*attempt)(false);
}
