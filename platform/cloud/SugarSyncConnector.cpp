/*
 * Client for the service's XML REST interface. Each request is a shared Call: send checks it
 * against the service host and the sign-in, issues it through a QNetworkAccessManager created on
 * first use, and tracks it until it finishes. On a 401, the access token is renewed once from the
 * refresh token and the same Call is sent again. signIn posts the app authorization to get a
 * refresh token, and renewAccessToken trades that token for an access token and a user URL.
 * Listings, file creation, uploads and downloads build on send or on HttpTransfer.
 */
#include "cloud/SugarSyncConnector.h"

#include "cloud/CloudResult.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The content type for every posted XML body.
const QByteArray kXml = QByteArrayLiteral("application/xml; charset=UTF-8");

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// Answers nested deeper than this are unreadable (no listing or record needs more).
constexpr int kMaxXmlDepth = 32;

// Reads an answer one token at a time, never by recursion, so no nesting can exhaust the
// stack: an element deeper than kMaxXmlDepth ends the reading with an error.
class XmlAnswer {
  public:
    explicit XmlAnswer(const QByteArray& body) : m_xml(body) {}

    // The next child element of the current one (of the document at first); false at the
    // current one's end, at the document's end or on an error.
    bool nextChild() {
        // Skips text, comments and other tokens until an element starts or the current one ends.
        // Each StartElement raises m_depth through enter and each EndElement lowers it, so m_depth
        // counts the open elements.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return enter();
            if (token == QXmlStreamReader::EndElement) {
                --m_depth;
                // The current element has ended, which stops the caller's loop over its children.
                return false;
            }
        }
        return false;
    }
    QString name() const { return m_xml.name().toString(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

    // The text of the element just entered, its children's included, trimmed; the reading
    // goes on after its end.
    QString text() {
        QString out;
        // level is the depth of the element just entered, and reading stops when its own end
        // brings the depth below that. For example, an element entered at depth 2 has a child that
        // goes to 3 and back to 2, and the element's own end gives 1.
        const int level = m_depth;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            // A nested child counts toward the depth limit too; going past the limit returns an
            // empty string and leaves the error set.
            if (token == QXmlStreamReader::StartElement && !enter())
                return {};
            if (token == QXmlStreamReader::EndElement && --m_depth < level)
                return out.trimmed();
            if (token == QXmlStreamReader::Characters)
                out += m_xml.text();
        }
        // The document ended before the element closed, so there is no text.
        return {};
    }
    // The texts of the child elements of the element just entered, by name.
    QHash<QString, QString> childTexts() {
        QHash<QString, QString> out;
        // When a name repeats, the last text wins, because insert replaces the earlier one.
        while (nextChild())
            out.insert(name(), text());
        return out;
    }

    // Why the answer cannot be used; empty when it can.
    QString error() const {
        // m_tooDeep is tested first because raiseError also sets hasError, and the depth message
        // is the more specific of the two.
        if (m_tooDeep)
            return SugarSyncConnector::tr("SugarSync sent an answer nested too deeply to read.");
        if (m_xml.hasError())
            return SugarSyncConnector::tr("SugarSync sent an unreadable answer.");
        return {};
    }

  private:
    bool enter() {
        // A 32nd open element is allowed; the 33rd fails.
        if (++m_depth <= kMaxXmlDepth)
            return true;
        m_tooDeep = true;
        // raiseError makes atEnd true, so every reading loop in this class stops at its next
        // check.
        m_xml.raiseError(QStringLiteral("too deep"));
        return false;
    }

    QXmlStreamReader m_xml;
    int m_depth = 0;
    bool m_tooDeep = false;
};

// Writes a flat document: the root element with one text element per pair, in order, with the
// values escaped by QXmlStreamWriter.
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

// A missing field gives an empty string or an empty URL.
SugarSyncItem itemFrom(const QHash<QString, QString>& fields) {
    SugarSyncItem item;
    item.displayName = fields.value(QStringLiteral("displayName"));
    item.ref = QUrl(fields.value(QStringLiteral("ref")));
    item.contents = QUrl(fields.value(QStringLiteral("contents")));
    bool counted = false;
    // A missing, non-numeric or negative size becomes -1.
    item.size = fields.value(QStringLiteral("size")).toLongLong(&counted);
    if (!counted || item.size < 0)
        item.size = -1; // shown as no size
    item.fileData = QUrl(fields.value(QStringLiteral("fileData")));
    item.lastModified = fields.value(QStringLiteral("lastModified"));
    // Any value other than exactly "false", including a missing field, counts as present.
    item.presentOnServer = fields.value(QStringLiteral("presentOnServer")) != QLatin1String("false");
    return item;
}

// A status of 0 is what Qt reports when no HTTP answer came.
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

// 404 and 5xx both stay Service causes; only the message from reasonFor tells them apart.
CloudResult::Cause causeOf(int status) {
    if (status == 0)
        return CloudResult::Cause::Unreachable;
    if (status == 401 || status == 403)
        return CloudResult::Cause::Refused;
    return CloudResult::Cause::Service;
}

CloudResult failure(int status) {
    return CloudResult::failure(causeOf(status), reasonFor(status), status);
}

CloudResult succeeded(int status) {
    // Starts from a default CloudResult, which is used here as the successful one, and adds the
    // status.
    CloudResult ok;
    ok.status = status;
    return ok;
}

} // namespace

// One request with everything needed to send it again after a token renewal. It is shared between
// send, the reply's handler and the renewal callback.
struct SugarSyncConnector::Call {
    QByteArray method;
    QUrl url;
    QByteArray body;
    // authorized means the request needs the access token; renewed records that the single retry
    // after a 401 has been used.
    bool authorized = true;
    bool renewed = false;
    QPointer<QObject> context;
    // bound is needed beside context because a QPointer that was never set and one whose object
    // has died both read as null.
    bool bound = false;
    // `reply` is null when no request could be made.
    std::function<void(QNetworkReply* reply, const QByteArray& body, const CloudResult& result)> done;

    // An unbound call always delivers; a bound one delivers only while its context lives.
    bool alive() const { return !bound || context; }
    void finish(QNetworkReply* reply, const QByteArray& body, const CloudResult& result) const {
        if (alive() && done)
            done(reply, body, result);
    }
};

SugarSyncConnector::SugarSyncConnector(const QString& applicationId, const QString& accessKey,
                                       const QString& privateAccessKey, const QString& userAgent)
    : m_applicationId(applicationId), m_accessKey(accessKey), m_privateAccessKey(privateAccessKey),
      m_userAgent(userAgent) {}

SugarSyncConnector::~SugarSyncConnector() {
    // Ends all outstanding requests and transfers before the members are destroyed.
    signOut();
}

QNetworkAccessManager& SugarSyncConnector::network() {
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

// Only https, or plain http to a loopback address, is allowed; a URL without a host never passes.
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
    // The setting is in seconds and Qt takes milliseconds.
    request.setTransferTimeout(transferTimeoutSeconds * 1000);
    // The token is the service's own: it never goes to another host.
    if (!m_accessToken.isEmpty() && isServiceUrl(url))
        request.setRawHeader("Authorization", m_accessToken.toUtf8());
    return request;
}

// Applies the same User-Agent and token rule as requestFor, for use with HttpTransfer; the timeout
// is passed in seconds as the stall limit.
HttpRequest SugarSyncConnector::httpRequestFor(const QUrl& url, const QByteArray& method) const {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers.append({QByteArrayLiteral("User-Agent"), m_userAgent.toUtf8()});
    if (!m_accessToken.isEmpty() && isServiceUrl(url))
        request.headers.append({QByteArrayLiteral("Authorization"), m_accessToken.toUtf8()});
    request.stallSeconds = transferTimeoutSeconds;
    return request;
}

QNetworkReply* SugarSyncConnector::track(QNetworkReply* reply) {
    m_replies.insert(reply);
    return reply;
}

void SugarSyncConnector::untrack(QNetworkReply* reply) {
    m_replies.remove(reply);
    // Deletion is deferred because this runs inside the reply's own finished signal.
    reply->deleteLater();
}

void SugarSyncConnector::signOut() {
    m_refreshToken.clear();
    m_accessToken.clear();
    m_userUrl.clear();
    // The set is copied and cleared first, so nothing reached from inside the loop sees the old
    // set.
    const auto replies = m_replies;
    m_replies.clear();
    for (QNetworkReply* reply : replies) {
        // Disconnected before abort, so the finished handler, which would untrack the reply and
        // report it, never runs.
        disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    // Destroying a transfer cancels it without a report.
    const auto transfers = m_transfers;
    m_transfers.clear();
    qDeleteAll(transfers);
}

// --- Requests ---

// Why a request cannot be made at all: no address, another host's, or no sign-in.
QString SugarSyncConnector::unsendable(const QUrl& url, bool authorized) const {
    // The checks run in this order, so an empty URL is reported as empty rather than as belonging
    // to another host.
    if (url.isEmpty())
        return tr("SugarSync gave no address for this.");
    if (!isServiceUrl(url))
        return tr("This address does not belong to SugarSync.");
    if (authorized && m_accessToken.isEmpty())
        return tr("You are not signed in to SugarSync.");
    return {};
}

void SugarSyncConnector::send(const std::shared_ptr<Call>& call) {
    if (const QString why = unsendable(call->url, call->authorized); !why.isEmpty()) {
        const CloudResult refused = CloudResult::failure(CloudResult::Cause::Service, why);
        // A refusal is reported later through the event loop with no reply, the same way an answer
        // from the network arrives.
        QMetaObject::invokeMethod(
            this, [call, refused] { call->finish(nullptr, {}, refused); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request = requestFor(call->url);
    QNetworkReply* reply = nullptr;
    // Any method other than GET goes out as a POST carrying the XML body.
    if (call->method == "GET") {
        reply = network().get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, kXml);
        reply = network().post(request, call->body);
    }
    track(reply);
    // The lambda holds the Call's shared_ptr, which keeps the Call alive until the reply ends.
    connect(reply, &QNetworkReply::finished, this, [this, call, reply] { finished(call, reply); });
}

void SugarSyncConnector::finished(const std::shared_ptr<Call>& call, QNetworkReply* reply) {
    // Untracking only defers deletion, so the reply's headers and body stay readable in the
    // handlers below.
    untrack(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Both a network error and a non-2xx status count as failure.
    if (reply->error() == QNetworkReply::NoError && isSuccess(status)) {
        call->finish(reply, body, succeeded(status));
        return;
    }
    // An access token lives about an hour: a new one from the refresh token, then once more.
    if (status == 401 && call->authorized && !call->renewed && !m_refreshToken.isEmpty()) {
        // Marked before the renewal starts, so a second 401 after the retry fails instead of
        // renewing again.
        call->renewed = true;
        // The retry reuses the same Call, so its done callback receives the second answer.
        renewAccessToken([this, call](const CloudResult& renewed) {
            if (renewed.ok())
                send(call);
            else
                call->finish(nullptr, {}, renewed);
        });
        return;
    }
    // Here a status of 0 becomes an Unreachable failure.
    call->finish(reply, body, failure(status));
}

// --- Sign-in ---

void SugarSyncConnector::signIn(const QString& user, const QString& password, QObject* context,
                                SignInDone done) {
    // The old tokens are dropped first, so nothing sent meanwhile carries them and a failed
    // sign-in leaves no session behind.
    m_refreshToken.clear();
    m_accessToken.clear();
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = apiBase.resolved(QUrl(QStringLiteral("/app-authorization")));
    // Sent without the access token, since there is none yet.
    call->authorized = false;
    call->context = context;
    call->bound = context != nullptr;
    call->body = document(QStringLiteral("appAuthorization"),
                          {{QStringLiteral("username"), user},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("application"), m_applicationId},
                           {QStringLiteral("accessKeyId"), m_accessKey},
                           {QStringLiteral("privateAccessKey"), m_privateAccessKey}});
    // ctx and bound are kept for the renewal callback, because the renewal's own Call is not bound
    // to the context.
    const QPointer<QObject> ctx(context);
    const bool bound = context != nullptr;
    call->done = [this, done, ctx, bound](QNetworkReply* reply, const QByteArray&,
                                          const CloudResult& result) {
        if (!result.ok()) {
            done(signInFailure(result));
            return;
        }
        // The refresh token is the Location header of the successful answer.
        const QString refresh = reply ? QString::fromUtf8(reply->rawHeader("Location")) : QString();
        if (refresh.isEmpty()) {
            done(CloudResult::failure(CloudResult::Cause::Service, tr("SugarSync gave no authorization.")));
            return;
        }
        m_refreshToken = refresh;
        renewAccessToken([done, ctx, bound](const CloudResult& renewed) {
            // The renewal runs unbound, so the context is checked here before done is called.
            if (bound && !ctx)
                return;
            done(renewed.ok() ? renewed : signInFailure(renewed));
        });
    };
    // Reported through the same Call and queued, so done runs later and only while the context
    // lives.
    if (!isConfigured()) {
        QMetaObject::invokeMethod(
            this,
            [call] {
                call->finish(nullptr, {},
                             CloudResult::failure(CloudResult::Cause::NotConfigured,
                                                  tr("SugarSync is not set up in this build.")));
            },
            Qt::QueuedConnection);
        return;
    }
    send(call);
}

// A sign-in's failure in words of its cause.
CloudResult SugarSyncConnector::signInFailure(const CloudResult& result) {
    // Keeps the cause and status and changes only the message.
    CloudResult out = result;
    switch (result.cause) {
    case CloudResult::Cause::Refused:
        out.message = tr("SugarSync did not accept this e-mail address and password.");
        break;
    case CloudResult::Cause::Unreachable:
        out.message = reasonFor(0);
        break;
    case CloudResult::Cause::Service:
        // A 5xx answer, or one without a status, gets a try-again text; any other status, for
        // example 400, wraps the service's own reason.
        out.message = result.status >= 500 || result.status == 0
                          ? tr("SugarSync could not sign you in right now. Please try again later.")
                          : tr("SugarSync could not sign you in: %1").arg(result.message);
        break;
    default:
        break;
    }
    return out;
}

void SugarSyncConnector::renewAccessToken(std::function<void(const CloudResult&)> done) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    call->url = apiBase.resolved(QUrl(QStringLiteral("/authorization")));
    call->authorized = false;
    // The body carries the refresh token obtained at sign-in.
    call->body = document(QStringLiteral("tokenAuthRequest"),
                          {{QStringLiteral("accessKeyId"), m_accessKey},
                           {QStringLiteral("privateAccessKey"), m_privateAccessKey},
                           {QStringLiteral("refreshToken"), m_refreshToken}});
    call->done = [this, done](QNetworkReply* reply, const QByteArray& body, const CloudResult& result) {
        // The access token is the Location header; requestFor later sends it as the raw
        // Authorization value.
        const QString access = reply ? QString::fromUtf8(reply->rawHeader("Location")) : QString();
        XmlAnswer xml(body);
        QUrl user;
        // The first element is the answer's root, and its children give the user URL.
        if (result.ok() && xml.nextChild())
            user = QUrl(xml.childTexts().value(QStringLiteral("user")));
        CloudResult outcome = result;
        // An unreadable body or a missing Location fails even an answer with a 2xx status.
        if (outcome.ok() && !xml.error().isEmpty())
            outcome = CloudResult::failure(CloudResult::Cause::Service, xml.error(), result.status);
        else if (outcome.ok() && access.isEmpty())
            outcome = CloudResult::failure(CloudResult::Cause::Service,
                                           tr("SugarSync gave no authorization."), result.status);
        if (!outcome.ok()) {
            // Any failure leaves no access token, so later authorized calls are refused by
            // unsendable.
            m_accessToken.clear();
            done(outcome);
            return;
        }
        m_accessToken = access;
        // Stored for getUser, which asks this URL first.
        m_userUrl = user;
        done(outcome);
    };
    send(call);
}

// --- User and listings ---

void SugarSyncConnector::getUser(QObject* context,
                                 std::function<void(const SugarSyncUser&, const QString& error)> done) {
    auto call = std::make_shared<Call>();
    call->method = "GET";
    // Falls back to /user on the API host when the renewal gave no valid user URL.
    call->url = m_userUrl.isValid() ? m_userUrl : apiBase.resolved(QUrl(QStringLiteral("/user")));
    call->context = context;
    call->bound = context != nullptr;
    call->done = [done](QNetworkReply*, const QByteArray& body, const CloudResult& result) {
        SugarSyncUser user;
        if (!result.ok()) {
            done(user, result.message);
            return;
        }
        XmlAnswer xml(body);
        // The root element must be <user>.
        if (!xml.nextChild() || xml.name() != QLatin1String("user")) {
            done(user, xml.error().isEmpty() ? tr("SugarSync sent an unreadable answer.") : xml.error());
            return;
        }
        while (xml.nextChild()) {
            const QString name = xml.name();
            if (name == QLatin1String("quota")) {
                // The quota's children; a missing or non-numeric value becomes 0 through
                // toLongLong.
                const auto quota = xml.childTexts();
                user.quotaLimit = quota.value(QStringLiteral("limit")).toLongLong();
                user.quotaUsage = quota.value(QStringLiteral("usage")).toLongLong();
                continue;
            }
            // The text is read even for unknown names, which consumes their content and moves the
            // loop on to the next sibling.
            const QString text = xml.text();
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
        // A parse error or depth error anywhere discards the partly filled user.
        if (!xml.error().isEmpty()) {
            done(SugarSyncUser(), xml.error());
            return;
        }
        done(user, QString());
    };
    send(call);
}

// State shared by all pages of one listing: the items gathered so far and the number of pages
// fetched.
struct SugarSyncConnector::Listing {
    QUrl contents;
    QList<SugarSyncItem> items;
    int pages = 0;
    QPointer<QObject> context;
    std::function<void(const QList<SugarSyncItem>&, const QString&)> done;
};

void SugarSyncConnector::listFolder(const QUrl& contents, QObject* context,
                                    std::function<void(const QList<SugarSyncItem>&, const QString&)> done) {
    auto listing = std::make_shared<Listing>();
    listing->contents = contents;
    listing->context = context;
    listing->done = std::move(done);
    listPage(listing, 0);
}

void SugarSyncConnector::listPage(const std::shared_ptr<Listing>& listing, int start) {
    auto call = std::make_shared<Call>();
    call->method = "GET";
    call->url = listing->contents;
    // An invalid URL is left as it is, so that unsendable reports it.
    if (call->url.isValid()) {
        QUrlQuery query(call->url);
        // Any existing start and max items are replaced, so each page asks for exactly its own
        // range.
        query.removeAllQueryItems(QStringLiteral("start"));
        query.removeAllQueryItems(QStringLiteral("max"));
        query.addQueryItem(QStringLiteral("start"), QString::number(start));
        query.addQueryItem(QStringLiteral("max"), QString::number(pageSize));
        call->url.setQuery(query);
    }
    call->context = listing->context;
    call->bound = !listing->context.isNull();
    call->done = [this, listing, start](QNetworkReply*, const QByteArray& body, const CloudResult& result) {
        if (!result.ok()) {
            listing->done({}, result.message);
            return;
        }
        XmlAnswer xml(body);
        if (!xml.nextChild()) {
            listing->done({},
                          xml.error().isEmpty() ? tr("SugarSync sent an unreadable answer.") : xml.error());
            return;
        }
        // hasMore is an attribute of the root element.
        const QString more = xml.attributes().value(QStringLiteral("hasMore")).toString();
        int count = 0;
        while (xml.nextChild()) {
            ++count;
            // Each child of the root is one item, and that item's own children's texts become its
            // fields.
            listing->items.append(itemFrom(xml.childTexts()));
        }
        if (!xml.error().isEmpty()) {
            listing->done({}, xml.error());
            return;
        }
        ++listing->pages;
        // Without the attribute, a full page may have more behind it.
        const bool hasMore = more.isEmpty() ? count >= pageSize : more == QLatin1String("true");
        // An empty page ends the listing even when more is claimed, since start would not move
        // forward.
        if (hasMore && count > 0) {
            // A service that keeps answering "more" is not followed on.
            if (listing->pages >= maxListingPages || listing->items.size() >= maxListingEntries) {
                // Reaching the limit gives an error and no items at all, not a partial list.
                listing->done({}, listingStoppedMessage(listing->items.size(), maxListingEntries));
                return;
            }
            // The next page starts after the items counted on this one: 0, then 100, then 200.
            listPage(listing, start + count);
            return;
        }
        listing->done(listing->items, QString());
    };
    send(call);
}

// --- Upload ---

void SugarSyncConnector::createFile(const QString& name, const QString& mediaType, const QUrl& parent,
                                    QObject* context, std::function<void(const QUrl&, const QString&)> done) {
    auto call = std::make_shared<Call>();
    call->method = "POST";
    // The new file's description is posted to the parent folder's URL.
    call->url = parent;
    call->context = context;
    call->bound = context != nullptr;
    call->body = document(QStringLiteral("file"),
                          {{QStringLiteral("displayName"), name}, {QStringLiteral("mediaType"), mediaType}});
    call->done = [this, done](QNetworkReply* reply, const QByteArray&, const CloudResult& result) {
        if (!result.ok()) {
            done({}, result.message);
            return;
        }
        // The new file's address comes back in the Location header.
        const QUrl file = reply ? QUrl(QString::fromUtf8(reply->rawHeader("Location"))) : QUrl();
        // The new file's data goes only to the service's own host.
        if (!isServiceUrl(file)) {
            done({}, tr("SugarSync gave no address for the new file."));
            return;
        }
        done(file, QString());
    };
    send(call);
}

void SugarSyncConnector::uploadData(const QUrl& file, const QString& sourcePath, QObject* context,
                                    Progress progress, Done done) {
    // The data URL is the file's URL with "/data" appended to its path; an invalid URL stays as it
    // is, so unsendable refuses it.
    QUrl data = file;
    if (file.isValid())
        data.setPath(file.path() + QStringLiteral("/data"));
    // Built as a function so that a retry after a renewal gets a request carrying the new token.
    const auto request = [this, data, sourcePath] {
        HttpRequest r = httpRequestFor(data, "PUT");
        r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")});
        r.addBodyFile(sourcePath);
        return r;
    };
    runTransfer(request, context, std::move(progress), std::move(done));
}

// --- Download ---

void SugarSyncConnector::getFileData(const QUrl& fileData, const QString& destination, QObject* context,
                                     Progress progress, Done done) {
    // A factory for the same reason as in uploadData: the retry picks up the renewed token.
    const auto request = [this, fileData, destination] {
        HttpRequest r = httpRequestFor(fileData);
        r.saveTo = destination;
        return r;
    };
    runTransfer(request, context, std::move(progress), std::move(done));
}

// Runs `request` (once more with a renewed token after a 401). A transfer bound to a
// context stops when the context goes: its partial file goes with it and nothing is told.
void SugarSyncConnector::runTransfer(const std::function<HttpRequest()>& request, QPointer<QObject> context,
                                     Progress progress, Done done, bool renewed) {
    // bound records whether a context was given, because the QPointer alone cannot tell "none
    // given" from "already destroyed".
    const bool bound = !context.isNull();
    // report drops the result once a bound context is gone.
    const auto report = [context, bound, done](const QString& error) {
        if (!bound || context)
            done(error);
    };
    const HttpRequest first = request();
    // Transfers always need the access token.
    if (const QString why = unsendable(first.url, true); !why.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [report, why] { report(why); }, Qt::QueuedConnection);
        return;
    }
    // Parented to the connector and recorded in m_transfers, so signOut deletes it if it is still
    // running.
    auto* transfer = new HttpTransfer(this);
    m_transfers.insert(transfer);
    // Shared so that the finish handler can drop the connection to the context's destruction.
    auto unbind = std::make_shared<QMetaObject::Connection>();
    if (bound)
        *unbind = connect(context.data(), &QObject::destroyed, transfer, [this, transfer] {
            m_transfers.remove(transfer);
            delete transfer;
        });
    transfer->request = first;
    transfer->onProgress = [context, bound, progress](const HttpProgress& p) {
        if (!progress || (bound && !context))
            return;
        // An upload reports what it sent, a download what it received.
        if (p.sendTotal > 0)
            progress(p.sent, p.sendTotal);
        else
            progress(p.received, p.receiveTotal);
    };
    transfer->onFinished = [this, transfer, request, context, bound, progress, done, renewed, report,
                            unbind](const HttpResult& result) {
        // The context's destruction must no longer delete a transfer that is already being deleted
        // here.
        disconnect(*unbind);
        m_transfers.remove(transfer);
        // Deferred because this runs from inside the transfer's own callback.
        transfer->deleteLater();
        // An expired access token: a new one from the refresh token, then once more.
        if (result.status == 401 && !renewed && !m_refreshToken.isEmpty()) {
            // The retry passes renewed as true, so a second 401 is reported instead of renewed
            // again.
            renewAccessToken([this, request, context, bound, progress, done, report](const CloudResult& ok) {
                if (bound && !context)
                    return;
                if (ok.ok())
                    runTransfer(request, context, progress, done, true);
                else
                    report(ok.message);
            });
            return;
        }
        if (result.ok())
            report(QString());
        else
            report(result.message.isEmpty() ? reasonFor(result.status) : result.message);
    };
    // Started only after every callback is in place.
    transfer->start();
}
