#include "cloud/DropboxSession.h"

#include "foundation/Keychain.h"
#include "foundation/Log.h"

#include <QDesktopServices>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <memory>

namespace {
std::unique_ptr<DropboxSession>& sharedSlot() {
    static std::unique_ptr<DropboxSession> s;
    return s;
}
DropboxNetworkRequestDelegate* g_networkDelegate = nullptr;

QString randomState() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}
} // namespace

DropboxSession::DropboxSession(const QString& appKey, const QString& appSecret, const QString& root)
    : m_appKey(appKey), m_appSecret(appSecret), m_root(root) {
    // Made at launch: the linked accounts arrive when the credential store answers.
    fnd::Keychain::get(QStringLiteral("DropboxUserIds"), this, [this](const fnd::Keychain::Result& r) {
        const QString stored = r.value.value_or(QString());
        for (const QString& uid : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!m_userIds.contains(uid))
                m_userIds << uid;
    });
}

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

void DropboxSession::unlinkAll() {
    for (const QString& uid : std::as_const(m_userIds))
        fnd::Keychain::remove(QStringLiteral("DropboxToken:") + uid, this);
    m_userIds.clear();
    fnd::Keychain::remove(QStringLiteral("DropboxUserIds"), this);
}

void DropboxSession::linkUserIdFromController(const QString& userId, QObject*) {
    if (!isConfigured()) {
        fnd::Log::error(QStringLiteral("Dropbox: no application key configured"));
        return;
    }
    m_pendingState = randomState();
    QUrl url = authorizeEndpoint;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("k"), m_appKey);
    q.addQueryItem(QStringLiteral("state"), m_pendingState);
    if (!userId.isEmpty())
        q.addQueryItem(QStringLiteral("u"), userId);
    url.setQuery(q);
    if (openInBrowser)
        openInBrowser(url);
    else
        QDesktopServices::openUrl(url);
}

bool DropboxSession::handleOpenURL(const QUrl& url) {
    if (m_appKey.isEmpty() || url.scheme().compare(urlScheme(), Qt::CaseInsensitive) != 0)
        return false;
    const QUrlQuery q(url);
    const QString state = q.queryItemValue(QStringLiteral("state"));
    if (m_pendingState.isEmpty() || state != m_pendingState)
        return false;
    m_pendingState.clear();
    if (q.hasQueryItem(QStringLiteral("cancel")))
        return true;
    const QString uid = q.queryItemValue(QStringLiteral("uid"));
    const QString token = q.queryItemValue(QStringLiteral("oauth_token"));
    const QString secret = q.queryItemValue(QStringLiteral("oauth_token_secret"));
    if (uid.isEmpty() || token.isEmpty())
        return true; // ours, but the link did not complete
    fnd::Keychain::set(QStringLiteral("DropboxToken:") + uid, token + QLatin1Char('\n') + secret, this);
    if (!m_userIds.contains(uid))
        m_userIds << uid;
    fnd::Keychain::set(QStringLiteral("DropboxUserIds"), m_userIds.join(QLatin1Char(',')), this);
    return true;
}

void DropboxSession::reportAuthorizationFailure(const QString& userId) {
    if (m_delegate)
        m_delegate->sessionDidReceiveAuthorizationFailure(this, userId);
}
