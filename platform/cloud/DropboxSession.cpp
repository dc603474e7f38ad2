/*
 * Links accounts and keeps their tokens. The constructor loads the comma-joined list of linked
 * user ids from the credential store. A link makes a PKCE verifier and a random state, then opens
 * the browser. The answer comes back through handleOpenURL (loopback) or finishLinkWithCode
 * (pasted). Both clear the pending state with cancelLink, so a second answer is refused, and then
 * call exchangeCode. That stores the tokens, then the id list, then emits linkFinished.
 * withCredentials and refreshAccessToken serve the client from the in-memory cache m_credentials,
 * which falls back to the store.
 */
#include "cloud/DropboxSession.h"

#include "cloud/LoopbackRedirect.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/UrlOpener.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <memory>

namespace {
// Every linked id lives in this one entry, joined by commas, so an id that holds a comma cannot be
// stored and is refused in exchangeCode.
const QString kUserIdsKey = QStringLiteral("DropboxUserIds");
const QString kTokenKeyPrefix = QStringLiteral("DropboxToken:");

// A function-local static owns the shared session, so reset deletes the session it replaces and
// the last one lives until the process exits.
std::unique_ptr<DropboxSession>& sharedSlot() {
    static std::unique_ptr<DropboxSession> s;
    return s;
}
DropboxNetworkRequestDelegate* g_networkDelegate = nullptr;

// bounded(256) gives 0..255, so each byte can take any value. 16 bytes become 22 base64url
// characters and 32 bytes become 43.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// The URL-safe alphabet with no '=' padding lets the value sit in a query string and be compared
// as it comes back.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString tokenKey(const QString& userId) {
    return kTokenKeyPrefix + userId;
}

// The token endpoint's JSON answer, or an empty object for anything else.
QJsonObject jsonAnswer(QNetworkReply* reply) {
    // Status is 0 when no HTTP answer came. A transport error or a non-2xx status gives an empty
    // object, so callers read empty tokens and treat it as failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        return {};
    return QJsonDocument::fromJson(reply->readAll()).object();
}
} // namespace

DropboxSession::DropboxSession(const QString& appKey, const QString& appSecret, const QString& root)
    : m_appKey(appKey), m_appSecret(appSecret), m_root(root) {
    // Made at launch: the linked accounts arrive when the credential store answers.
    fnd::Keychain::get(kUserIdsKey, this, [this](const fnd::Keychain::Result& r) {
        // A missing entry reads as an empty string and gives no ids. Empty parts and ids already
        // known are skipped.
        const QString stored = r.value.value_or(QString());
        for (const QString& uid : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!m_userIds.contains(uid))
                m_userIds << uid;
    });
}

DropboxSession::~DropboxSession() = default;

DropboxSession* DropboxSession::sharedSession() {
    return sharedSlot().get();
}
void DropboxSession::setSharedSession(DropboxSession* session) {
    sharedSlot().reset(session);
}
void DropboxSession::setNetworkRequestDelegate(DropboxNetworkRequestDelegate* d) {
    g_networkDelegate = d;
}
DropboxNetworkRequestDelegate* DropboxSession::networkRequestDelegate() {
    return g_networkDelegate;
}

void DropboxSession::noteRequestStarted() {
    if (g_networkDelegate)
        g_networkDelegate->networkRequestStarted();
}

void DropboxSession::noteRequestStopped() {
    if (g_networkDelegate)
        g_networkDelegate->networkRequestStopped();
}

// Made on first use and parented to the session, so it is destroyed with it.
QNetworkAccessManager& DropboxSession::network() {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

// The hook is told when the post starts and when it finishes. The caller owns the reply and
// deletes it.
QNetworkReply* DropboxSession::postForm(const QUrl& url, const QByteArray& form) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    noteRequestStarted();
    QNetworkReply* reply = network().post(request, form);
    connect(reply, &QNetworkReply::finished, this, [] { noteRequestStopped(); });
    return reply;
}

void DropboxSession::unlinkAll() {
    // Iterates a const view because the list is cleared right after the loop. Each token is read
    // for revoking and its entry removed.
    for (const QString& uid : std::as_const(m_userIds)) {
        // Revoking is a courtesy to the service: the tokens are forgotten here either way.
        fnd::Keychain::get(tokenKey(uid), this, [this](const fnd::Keychain::Result& r) {
            revoke(parseCredentials(r.value.value_or(QString())).accessToken);
        });
        fnd::Keychain::remove(tokenKey(uid), this);
    }
    // Clearing the cache as well makes withCredentials answer "none" at once for every former
    // user.
    m_userIds.clear();
    m_credentials.clear();
    fnd::Keychain::remove(kUserIdsKey, this);
}

void DropboxSession::revoke(const QString& accessToken) {
    // An empty token, e.g. from an unreadable entry, has nothing to revoke.
    if (accessToken.isEmpty())
        return;
    QNetworkRequest request(apiBase.resolved(QUrl(QStringLiteral("/2/auth/token/revoke"))));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    noteRequestStarted();
    // The revoke endpoint takes no argument, so the JSON body is the literal null.
    QNetworkReply* reply = network().post(request, QByteArrayLiteral("null"));
    connect(reply, &QNetworkReply::finished, this, [reply] {
        noteRequestStopped();
        reply->deleteLater();
    });
}

QUrl DropboxSession::redirectUri() const {
    // With no port the code is pasted and there is no address to return to.
    return pastesCode() ? QUrl() : QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(redirectPort));
}

bool DropboxSession::linkUserIdFromController(const QString& userId, QObject*) {
    if (!isConfigured()) {
        failLink(tr("Dropbox is not set up in this build."));
        return false;
    }
    // Any earlier pending link is dropped first, so its state and verifier can no longer complete.
    cancelLink();
    if (!pastesCode()) {
        // The listener is made once and reused. Each return it gets goes through handleOpenURL.
        if (!m_redirect) {
            m_redirect = new LoopbackRedirect(this);
            m_redirect->accept = [this](const QUrl& url) { return handleOpenURL(url); };
        }
        // A taken port fails the link before any state is set, so isLinking stays false.
        if (!m_redirect->listen(redirectPort)) {
            fnd::Log::error(QStringLiteral("Dropbox: the link's loopback port is taken"));
            failLink(tr("Dropbox cannot be linked now: another program uses the port it returns to."));
            return false;
        }
    }
    // The state ties the return to this link. The 43-character verifier falls within PKCE's 43–128
    // range, and the S256 challenge is the base64url of its SHA-256.
    m_pendingState = base64Url(randomBytes(16));
    m_codeVerifier = base64Url(randomBytes(32));
    const QByteArray challenge =
        QCryptographicHash::hash(m_codeVerifier.toLatin1(), QCryptographicHash::Sha256);
    QUrl url = authorizeEndpoint;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)));
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("code_challenge"), base64Url(challenge));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Offline access makes the token endpoint also return a refresh token, which
    // refreshAccessToken needs.
    q.addQueryItem(QStringLiteral("token_access_type"), QStringLiteral("offline"));
    q.addQueryItem(QStringLiteral("state"), m_pendingState);
    if (!pastesCode())
        q.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(redirectUri().toString())));
    // Relinking a known user makes the service ask for approval again instead of passing silently.
    if (!userId.isEmpty())
        q.addQueryItem(QStringLiteral("force_reapprove"), QStringLiteral("true"));
    url.setQuery(q);
    // The openInBrowser hook, when set, replaces the system URL opener.
    if (openInBrowser)
        openInBrowser(url);
    else
        fnd::UrlOpener::open(url);
    return true;
}

void DropboxSession::cancelLink() {
    m_pendingState.clear();
    m_codeVerifier.clear();
    if (m_redirect)
        m_redirect->close();
}

bool DropboxSession::handleOpenURL(const QUrl& url) {
    // Only a return to our exact scheme, host, port and path while a link is pending is claimed.
    // Anything else returns false and is left to the caller.
    const QUrl ours = redirectUri();
    if (m_pendingState.isEmpty() || ours.isEmpty() || url.scheme() != ours.scheme() ||
        url.host() != ours.host() || url.port() != ours.port() || url.path() != ours.path())
        return false;
    const QUrlQuery q(url);
    const QString state = q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // The verifier is copied before cancelLink clears it. The link ends whatever the outcome, so a
    // replayed return finds no pending state.
    const QString verifier = m_codeVerifier;
    const bool sameState = state == m_pendingState;
    cancelLink();
    // Not the state this link sent: someone else's return, or one altered on the way.
    if (!sameState) {
        fnd::Log::write(QStringLiteral("Dropbox: a link return without our state was refused"));
        failLink(
            tr("The answer from Dropbox did not match this link, so it was refused. Please link again."));
        return false;
    }
    const QString code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // No code means the service returned an error instead. access_denied is the user refusing. It
    // still returns true because the return was ours.
    if (code.isEmpty()) {
        failLink(q.queryItemValue(QStringLiteral("error")) == QLatin1String("access_denied")
                     ? tr("Dropbox was not allowed to link to Pagewick.")
                     : tr("Dropbox did not complete the link. Please try again."));
        return true;
    }
    exchangeCode(code, verifier, ours);
    return true;
}

bool DropboxSession::finishLinkWithCode(const QString& code) {
    // Only a pending link in paste mode takes a code. With a redirect port, the loopback return is
    // the only way in.
    if (m_pendingState.isEmpty() || !pastesCode())
        return false;
    const QString verifier = m_codeVerifier;
    cancelLink();
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        failLink(tr("No code was entered, so Dropbox was not linked."));
        return true;
    }
    // The redirect is empty here, so no redirect_uri is sent, matching the authorize request that
    // sent none.
    exchangeCode(trimmed, verifier, QUrl());
    return true;
}

void DropboxSession::exchangeCode(const QString& code, const QString& verifier, const QUrl& redirect) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    form.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)));
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    // Sent only when the link sent it, and then the same.
    if (!redirect.isEmpty())
        form.addQueryItem(QStringLiteral("redirect_uri"),
                          QString::fromLatin1(QUrl::toPercentEncoding(redirect.toString())));
    QNetworkReply* reply = postForm(apiBase.resolved(QUrl(QStringLiteral("/oauth2/token"))),
                                    form.query(QUrl::FullyEncoded).toLatin1());
    // Runs once the token endpoint answers. A transport error or non-2xx status gives empty fields
    // through jsonAnswer.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QJsonObject answer = jsonAnswer(reply);
        DropboxCredentials creds{answer.value(QStringLiteral("access_token")).toString(),
                                 answer.value(QStringLiteral("refresh_token")).toString()};
        QString uid = answer.value(QStringLiteral("account_id")).toString();
        // account_id is preferred; uid is read only when it is missing.
        if (uid.isEmpty())
            uid = answer.value(QStringLiteral("uid")).toString();
        // Without an access token and a usable id, nothing is stored. The status picks the
        // message: 0 means no answer, 400 means the code was refused.
        if (creds.accessToken.isEmpty() || uid.isEmpty() || uid.contains(QLatin1Char(','))) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            fnd::Log::error(QStringLiteral("Dropbox: the link could not be completed (HTTP %1)").arg(status));
            failLink(status == 0     ? tr("Dropbox could not be reached. Check the network connection.")
                     : status == 400 ? tr("Dropbox did not take the code. Please link again.")
                                     : tr("Dropbox did not complete the link. Please try again."));
            return;
        }
        const QString lost = tr("The Dropbox account could not be kept in the credential store.");
        // The tokens are stored first, then the id list. If the list cannot be written, the token
        // entry and cache are removed, so no token is left without its id.
        storeCredentials(uid, creds, [this, uid, lost](bool stored) {
            if (!stored) {
                failLink(lost);
                return;
            }
            // A copy is extended, and m_userIds takes it only after the store accepts it, so a
            // failed write leaves the account unlinked.
            QStringList ids = m_userIds;
            if (!ids.contains(uid))
                ids << uid;
            fnd::Keychain::set(kUserIdsKey, ids.join(QLatin1Char(',')), this,
                               [this, uid, ids, lost](const QString& error) {
                                   if (!error.isEmpty()) {
                                       fnd::Keychain::remove(tokenKey(uid), this);
                                       m_credentials.remove(uid);
                                       failLink(lost);
                                       return;
                                   }
                                   m_userIds = ids;
                                   emit linkFinished(true, QString());
                               });
        });
    });
}

// Both the linkFinished signal and the delegate hear every failure, with the same message.
void DropboxSession::failLink(const QString& message) {
    emit linkFinished(false, message);
    if (m_delegate)
        m_delegate->sessionDidFailToLink(this, message);
}

void DropboxSession::storeCredentials(const QString& userId, const DropboxCredentials& creds,
                                      std::function<void(bool)> done) {
    // The cache is filled before the store answers, so requests can use the tokens at once. It is
    // undone if the write fails.
    m_credentials.insert(userId, creds);
    const QJsonObject item{{QStringLiteral("access_token"), creds.accessToken},
                           {QStringLiteral("refresh_token"), creds.refreshToken}};
    fnd::Keychain::set(tokenKey(userId),
                       QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact)), this,
                       [this, userId, done = std::move(done)](const QString& error) {
                           if (!error.isEmpty())
                               m_credentials.remove(userId);
                           if (done)
                               done(error.isEmpty());
                       });
}

DropboxCredentials DropboxSession::parseCredentials(const QString& stored) {
    const QJsonObject item = QJsonDocument::fromJson(stored.toUtf8()).object();
    return {item.value(QStringLiteral("access_token")).toString(),
            item.value(QStringLiteral("refresh_token")).toString()};
}

// An unknown user gets none with an empty error, and a cached user gets the tokens, both
// synchronously. Only a cache miss waits for the store.
void DropboxSession::withCredentials(const QString& userId, QObject* context, CredentialsDone done) {
    if (!m_userIds.contains(userId)) {
        done(std::nullopt, QString());
        return;
    }
    if (const auto it = m_credentials.constFind(userId); it != m_credentials.constEnd()) {
        done(*it, QString());
        return;
    }
    QPointer<QObject> guard(context);
    // A null context means "always answer"; a context that existed but has been destroyed means
    // "drop the answer".
    const bool hasContext = context != nullptr;
    fnd::Keychain::get(
        tokenKey(userId), this,
        [this, userId, guard, hasContext, done = std::move(done)](const fnd::Keychain::Result& r) {
            const DropboxCredentials creds = parseCredentials(r.value.value_or(QString()));
            // Cached only if the user is still linked, as unlinkAll may have run while the store
            // was read. The cache is filled even when the caller has gone.
            if (!creds.accessToken.isEmpty() && m_userIds.contains(userId))
                m_credentials.insert(userId, creds);
            if (hasContext && !guard)
                return;
            if (creds.accessToken.isEmpty())
                done(std::nullopt, r.error);
            else
                done(creds, QString());
        });
}

void DropboxSession::refreshAccessToken(const QString& userId, QObject* context,
                                        std::function<void(bool)> done) {
    QPointer<QObject> guard(context);
    withCredentials(
        userId, this,
        [this, userId, guard, done = std::move(done)](std::optional<DropboxCredentials> creds,
                                                      const QString&) {
            // Without a refresh token a new access token cannot be had, so done gets false.
            if (!creds || creds->refreshToken.isEmpty()) {
                if (guard)
                    done(false);
                return;
            }
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
            form.addQueryItem(QStringLiteral("refresh_token"),
                              QString::fromLatin1(QUrl::toPercentEncoding(creds->refreshToken)));
            form.addQueryItem(QStringLiteral("client_id"),
                              QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)));
            QNetworkReply* reply = postForm(apiBase.resolved(QUrl(QStringLiteral("/oauth2/token"))),
                                            form.query(QUrl::FullyEncoded).toLatin1());
            connect(reply, &QNetworkReply::finished, this, [this, reply, userId, creds, guard, done] {
                reply->deleteLater();
                const QString access = jsonAnswer(reply).value(QStringLiteral("access_token")).toString();
                // The new token counts only if the endpoint gave one and the user was not unlinked
                // while the request ran.
                const bool ok = !access.isEmpty() && m_userIds.contains(userId);
                // The new token works at once; the store keeps it for the next run.
                if (ok)
                    storeCredentials(userId, {access, creds->refreshToken}, {});
                // done runs only while the caller's context still exists.
                if (guard)
                    done(ok);
            });
        });
}

// Only passed on to the delegate. The stored tokens and the linked id are left as they are.
void DropboxSession::reportAuthorizationFailure(const QString& userId) {
    if (m_delegate)
        m_delegate->sessionDidReceiveAuthorizationFailure(this, userId);
}
