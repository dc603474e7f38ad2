/*
 * Keeps the signed-in Box account (login, access token, refresh token) as one JSON item in the
 * credential store, reads it back when the session is built, and hands out its access token.
 * Sign-in opens the browser on the authorize page with a random state, takes the return on a
 * loopback listener, exchanges the code for tokens and fetches the login. It then stores the
 * account and only after that sets it and emits signInFinished. Token requests that arrive before
 * the stored item is read wait in m_afterLoad. Concurrent refreshes share one token request
 * through m_refreshWaiters and m_refreshing. One process-wide session can be held through
 * setShared and shared.
 */
#include "cloud/BoxSession.h"

#include "cloud/LoopbackRedirect.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/UrlOpener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <memory>

namespace {
// The single credential-store key used by loadAccount, store, signOut and a refused refresh.
const QString kAccountKey = QStringLiteral("BoxAccount");

// setShared replaces the held session and deletes the previous one through reset. shared returns
// null until a session is set.
std::unique_ptr<BoxSession>& sharedSlot() {
    static std::unique_ptr<BoxSession> s;
    return s;
}

// 24 random bytes from the system generator give 32 URL-safe base64 characters; 24 is a multiple
// of 3, so no padding is dropped. The value ties a returning redirect to the attempt that started
// it.
QString randomState() {
    QByteArray bytes(24, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// This is 0 when no HTTP status arrived, for instance when the host was unreachable; exchangeCode
// reads that 0 as a network problem.
int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The JSON answer of a successful call, or an empty object.
QJsonObject jsonAnswer(QNetworkReply* reply) {
    // A transport error or a status outside 200–299 gives an empty object, and so does a body that
    // is not a JSON object. Callers therefore only test the fields they need for emptiness.
    const int status = statusOf(reply);
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        return {};
    return QJsonDocument::fromJson(reply->readAll()).object();
}
} // namespace

// Until the credential store answers, m_loaded stays false and withAccessToken queues its callers.
BoxSession::BoxSession(const QString& clientId, const QString& clientSecret)
    : m_clientId(clientId), m_clientSecret(clientSecret) {
    // Made at launch: the signed-in user is known once the credential store answers.
    loadAccount({});
}

BoxSession::~BoxSession() = default;

BoxSession* BoxSession::shared() {
    return sharedSlot().get();
}

void BoxSession::setShared(BoxSession* session) {
    sharedSlot().reset(session);
}

// It is created on first use with the session as parent, so it lives exactly as long as the
// session.
QNetworkAccessManager& BoxSession::network() {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

void BoxSession::loadAccount(std::function<void()> then) {
    fnd::Keychain::get(kAccountKey, this, [this, then = std::move(then)](const fnd::Keychain::Result& r) {
        // A missing or unreadable item parses to an empty object, which leaves every field empty.
        const QJsonObject item = QJsonDocument::fromJson(r.value.value_or(QString()).toUtf8()).object();
        // A sign-in that finished meanwhile is newer than what was stored.
        if (m_account.accessToken.isEmpty())
            m_account = {item.value(QStringLiteral("user")).toString(),
                         item.value(QStringLiteral("access_token")).toString(),
                         item.value(QStringLiteral("refresh_token")).toString()};
        // An item without an access token counts as signed out, so a stored login or refresh token
        // on its own is dropped.
        if (m_account.accessToken.isEmpty())
            m_account = {};
        // A failed read is logged, but the load still completes, so waiting callers are answered
        // rather than kept forever.
        if (!r.ok())
            fnd::Log::error(QStringLiteral("Box: the sign-in could not be read: ") + r.error);
        m_loaded = true;
        // The queue is swapped out before it runs. Each queued answer then reads the account just
        // settled above.
        for (const auto& next : std::exchange(m_afterLoad, {}))
            next();
        if (then)
            then();
    });
}

QUrl BoxSession::redirectUri() const {
    return m_redirect ? m_redirect->redirectUri() : QUrl();
}

// The caller receives the reply and is responsible for deleting it; every use here connects
// finished to a deleteLater.
QNetworkReply* BoxSession::postForm(const QString& url, const QList<QPair<QString, QString>>& fields) {
    QUrlQuery form;
    for (const auto& [name, value] : fields)
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    return network().post(request, form.query(QUrl::FullyEncoded).toLatin1());
}

// --- Sign-in ---

bool BoxSession::signIn() {
    // signIn returns false only when nothing could start (no keys, or no loopback port). Otherwise
    // the outcome comes later through signInFinished.
    if (!isConfigured()) {
        fnd::Log::error(QStringLiteral("Box: no client id or secret configured"));
        return false;
    }
    // The listener is made once and reused, and its accept callback routes every incoming return
    // to handleRedirect.
    if (!m_redirect) {
        m_redirect = new LoopbackRedirect(this);
        m_redirect->accept = [this](const QUrl& url) { return handleRedirect(url); };
    }
    if (!m_redirect->listen()) {
        fnd::Log::error(QStringLiteral("Box: no loopback port for the sign-in"));
        return false;
    }
    // Each attempt gets a fresh state, so a late return from an earlier attempt no longer matches
    // and is ignored.
    m_pendingState = randomState();
    QUrl url = authorizeEndpoint;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_clientId)));
    q.addQueryItem(QStringLiteral("redirect_uri"),
                   QString::fromLatin1(QUrl::toPercentEncoding(redirectUri().toString())));
    q.addQueryItem(QStringLiteral("state"), m_pendingState);
    url.setQuery(q);
    if (openInBrowser)
        openInBrowser(url);
    else
        fnd::UrlOpener::open(url);
    return true;
}

void BoxSession::cancelSignIn() {
    m_pendingState.clear();
    if (m_redirect)
        m_redirect->close();
}

// handleRedirect returns whether the return belonged to the pending sign-in. A foreign or stale
// state is refused without ending the attempt. Clearing the state before the code is used makes a
// repeated return with the same state fail the check.
bool BoxSession::handleRedirect(const QUrl& url) {
    const QUrlQuery q(url);
    const QString state = q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (m_pendingState.isEmpty() || state != m_pendingState) {
        fnd::Log::write(QStringLiteral("Box: a sign-in return without our state was ignored"));
        return false;
    }
    m_pendingState.clear();
    // This is read before the listener closes, because the token request repeats the redirect_uri
    // that went to the authorize page.
    const QUrl redirect = redirectUri();
    if (m_redirect)
        m_redirect->close();
    const QString code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        // Ours, but the user declined or the service refused.
        failSignIn(tr("Box did not allow the sign-in."));
        return true;
    }
    exchangeCode(code, redirect);
    return true;
}

void BoxSession::exchangeCode(const QString& code, const QUrl& redirect) {
    QNetworkReply* reply = postForm(oauthBase + QStringLiteral("/token"),
                                    {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                     {QStringLiteral("code"), code},
                                     {QStringLiteral("client_id"), m_clientId},
                                     {QStringLiteral("client_secret"), m_clientSecret},
                                     {QStringLiteral("redirect_uri"), redirect.toString()}});
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QJsonObject answer = jsonAnswer(reply);
        const Account tokens{QString(), answer.value(QStringLiteral("access_token")).toString(),
                             answer.value(QStringLiteral("refresh_token")).toString()};
        // A missing access token fails the attempt whatever the status. For example, a 200 with a
        // body that is not JSON gives an empty answer with status 200, which leads to the third
        // message.
        if (tokens.accessToken.isEmpty()) {
            const int status = statusOf(reply);
            fnd::Log::error(QStringLiteral("Box: the sign-in could not be completed (HTTP %1)").arg(status));
            // By cause: nobody answering, the code or the keys refused, or the service failing.
            failSignIn(status == 0 ? tr("Box could not be reached. Check the network connection.")
                       : status == 400 || status == 401
                           ? tr("Box refused the sign-in. Please sign in again.")
                           : tr("Box did not complete the sign-in. Please try again."));
            return;
        }
        fetchUser(tokens);
    });
}

// The tokens become the account only after the login arrives and has been stored; until then
// m_account is untouched.
void BoxSession::fetchUser(const Account& tokens) {
    QNetworkRequest request{QUrl(apiBase + QStringLiteral("/users/me?fields=login"))};
    request.setRawHeader("Authorization", "Bearer " + tokens.accessToken.toUtf8());
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    QNetworkReply* reply = network().get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, tokens] {
        reply->deleteLater();
        Account account = tokens;
        account.user = jsonAnswer(reply).value(QStringLiteral("login")).toString();
        if (account.user.isEmpty()) {
            failSignIn(tr("Box did not complete the sign-in. Please try again."));
            return;
        }
        // m_account is set only when storing succeeded, so the session never holds a sign-in that
        // the next load could not find.
        store(account, [this, account](bool stored) {
            if (!stored) {
                failSignIn(tr("The Box sign-in could not be kept in the credential store."));
                return;
            }
            m_account = account;
            emit signInFinished(true, QString());
        });
    });
}

void BoxSession::failSignIn(const QString& message) {
    emit signInFinished(false, message);
}

// done receives true exactly when the store reported no error; any error is also logged.
void BoxSession::store(const Account& account, std::function<void(bool)> done) {
    const QJsonObject item{{QStringLiteral("user"), account.user},
                           {QStringLiteral("access_token"), account.accessToken},
                           {QStringLiteral("refresh_token"), account.refreshToken}};
    fnd::Keychain::set(kAccountKey, QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact)),
                       this, [done = std::move(done)](const QString& error) {
                           if (!error.isEmpty())
                               fnd::Log::error(QStringLiteral("Box: the credential store refused: ") + error);
                           if (done)
                               done(error.isEmpty());
                       });
}

void BoxSession::signOut() {
    // The refresh token is preferred for revoking, and the access token is used when there is
    // none. The local account and stored item are cleared before the request and regardless of its
    // outcome.
    const QString token = m_account.refreshToken.isEmpty() ? m_account.accessToken : m_account.refreshToken;
    m_account = {};
    m_pendingState.clear();
    fnd::Keychain::remove(kAccountKey, this);
    // Revoking is a courtesy to the service: the tokens are forgotten here either way.
    if (token.isEmpty())
        return;
    QNetworkReply* reply =
        postForm(oauthBase + QStringLiteral("/revoke"), {{QStringLiteral("client_id"), m_clientId},
                                                         {QStringLiteral("client_secret"), m_clientSecret},
                                                         {QStringLiteral("token"), token}});
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// --- Tokens ---

void BoxSession::withAccessToken(QObject* context, std::function<void(const QString&)> done) {
    // If context is destroyed before the answer, done is never called. A signed-out session
    // answers with an empty token.
    QPointer<QObject> guard(context);
    auto answer = [this, guard, done = std::move(done)] {
        if (guard)
            done(m_account.accessToken);
    };
    if (m_loaded)
        answer();
    else
        m_afterLoad << std::move(answer);
}

// rejected is the token the caller saw refused. A different, non-empty current token means it was
// already renewed and is handed over at once.
void BoxSession::refreshAccessToken(const QString& rejected, QObject* context,
                                    std::function<void(const QString&)> done) {
    QPointer<QObject> guard(context);
    auto waiter = [guard, done = std::move(done)](const QString& token) {
        if (guard)
            done(token);
    };
    // Another call renewed the pair meanwhile.
    if (!m_account.accessToken.isEmpty() && m_account.accessToken != rejected) {
        waiter(m_account.accessToken);
        return;
    }
    // Every caller waiting during one refresh receives that refresh's result; only the first
    // caller sends the token request.
    m_refreshWaiters << std::move(waiter);
    if (m_refreshing)
        return;
    // With no refresh token, every waiter is answered at once with an empty token.
    if (m_account.refreshToken.isEmpty()) {
        finishRefresh(QString());
        return;
    }
    m_refreshing = true;
    QNetworkReply* reply = postForm(oauthBase + QStringLiteral("/token"),
                                    {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                     {QStringLiteral("refresh_token"), m_account.refreshToken},
                                     {QStringLiteral("client_id"), m_clientId},
                                     {QStringLiteral("client_secret"), m_clientSecret}});
    // The login is captured so that an answer arriving after a sign-out or another sign-in is
    // discarded rather than applied.
    const QString user = m_account.user;
    connect(reply, &QNetworkReply::finished, this, [this, reply, user] {
        reply->deleteLater();
        const int status = statusOf(reply);
        const QJsonObject answer = jsonAnswer(reply);
        Account renewed{user, answer.value(QStringLiteral("access_token")).toString(),
                        answer.value(QStringLiteral("refresh_token")).toString()};
        // When the service sends no new refresh token, the current one is kept.
        if (renewed.refreshToken.isEmpty())
            renewed.refreshToken = m_account.refreshToken;
        if (renewed.accessToken.isEmpty() || m_account.user != user) {
            // A refused refresh token ends the sign-in; a network failure keeps it for later.
            if (status == 400 || status == 401) {
                fnd::Log::error(QStringLiteral("Box: the sign-in has ended (HTTP %1)").arg(status));
                m_account = {};
                fnd::Keychain::remove(kAccountKey, this);
            }
            finishRefresh(QString());
            return;
        }
        // The refresh token works once: the new pair is kept before it is used.
        m_account = renewed;
        // The waiters receive the new token whether or not the store succeeded, since the bool is
        // not checked.
        store(renewed, [this, token = renewed.accessToken](bool) { finishRefresh(token); });
    });
}

void BoxSession::finishRefresh(const QString& token) {
    // m_refreshing is cleared and the list is swapped out before the answers run, so a waiter that
    // asks again starts a new refresh with a new list.
    m_refreshing = false;
    for (const auto& waiter : std::exchange(m_refreshWaiters, {}))
        waiter(token);
}
