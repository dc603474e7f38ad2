#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class DropboxSession;
class LoopbackRedirect;
class QNetworkAccessManager;
class QNetworkReply;

class DropboxSessionDelegate {
  public:
    virtual ~DropboxSessionDelegate() = default;
    virtual void sessionDidReceiveAuthorizationFailure(DropboxSession* session, const QString& userId) {}
    // A link came back but could not be completed; `message` says why.
    virtual void sessionDidFailToLink(DropboxSession* session, const QString& message) {}
};

// Told when a request of the session starts and stops (the activity indicator).
class DropboxNetworkRequestDelegate {
  public:
    virtual ~DropboxNetworkRequestDelegate() = default;
    virtual void networkRequestStarted() {}
    virtual void networkRequestStopped() {}
};

// The tokens of one linked account, as kept in the credential store.
struct DropboxCredentials {
    QString accessToken;
    QString refreshToken;
};

// The shared session of the Dropbox service: the application's key, the root, the
// linked accounts and their tokens. Linking uses the authorization code flow with PKCE in
// the desktop browser, by one of the service's two desktop paths: with a redirect port
// (registered with the service), the browser returns to a loopback listener of ours on
// that port, and only a return with the state of the link this session started is taken;
// without one, the service shows the code and the user pastes it (finishLinkWithCode).
// A denied or altered return ends the link with a reason. Tokens live in the credential
// store only.
class DropboxSession : public QObject {
    Q_OBJECT
  public:
    static inline const QString kRootDropbox = QStringLiteral("dropbox");
    static inline const QString kRootAppFolder = QStringLiteral("sandbox");

    DropboxSession(const QString& appKey, const QString& appSecret, const QString& root);
    ~DropboxSession() override;

    static DropboxSession* sharedSession();
    // The session is kept for the process; a new one replaces the old.
    static void setSharedSession(DropboxSession* session);
    static void setNetworkRequestDelegate(DropboxNetworkRequestDelegate* delegate);
    static DropboxNetworkRequestDelegate* networkRequestDelegate();
    // Every Dropbox request tells the hook when it starts and when it stops.
    static void noteRequestStarted();
    static void noteRequestStopped();

    void setDelegate(DropboxSessionDelegate* delegate) { m_delegate = delegate; }
    DropboxSessionDelegate* delegate() const { return m_delegate; }

    QString appKey() const { return m_appKey; }
    QString root() const { return m_root; }
    // The key is all a link needs: the code is proven with PKCE, not with the secret.
    bool isConfigured() const { return !m_appKey.isEmpty(); }

    // The loopback port the browser returns to; 0: the code is pasted instead.
    quint16 redirectPort = 0;
    bool pastesCode() const { return redirectPort == 0; }
    // "http://127.0.0.1:<port>/callback" with a port, else empty.
    QUrl redirectUri() const;

    bool isLinked() const { return !m_userIds.isEmpty(); }
    QStringList userIds() const { return m_userIds; }
    // Forgets every account here and revokes its tokens at the service (not waited for).
    void unlinkAll();

    // Starts linking (again, for a known user id) through the browser; false when it
    // cannot start (no key, the redirect port taken), with linkFinished telling why.
    bool linkFromController(QObject* controller) { return linkUserIdFromController(QString(), controller); }
    bool linkUserIdFromController(const QString& userId, QObject* controller);
    bool isLinking() const { return !m_pendingState.isEmpty(); }
    // The return of a link to the redirect address: true when it was this session's to
    // answer (a link is pending and the address is ours). The code is exchanged for tokens
    // in the background; a denied or altered return ends the link. linkFinished tells the end.
    bool handleOpenURL(const QUrl& url);
    // The code the user pasted, for a pending link without a redirect; false when none is pending.
    bool finishLinkWithCode(const QString& code);
    // Gives up a pending link: a later return or code is refused.
    void cancelLink();

    // Reports that the service refused the stored credentials of a user.
    void reportAuthorizationFailure(const QString& userId);

    // The tokens of a linked user (read once from the credential store, never waited on);
    // `done` gets none and the store's error when they cannot be had, and runs only while
    // `context` lives.
    using CredentialsDone = std::function<void(std::optional<DropboxCredentials>, const QString& error)>;
    void withCredentials(const QString& userId, QObject* context, CredentialsDone done);
    // Gets a new access token with the refresh token; `done(ok)` runs on `context`'s thread
    // unless `context` has gone.
    void refreshAccessToken(const QString& userId, QObject* context, std::function<void(bool)> done);

    QNetworkAccessManager& network();
    static QByteArray userAgent() { return QByteArrayLiteral("Pagewick/1.0 (Dropbox client)"); }

    // Where the browser and the requests go; replaceable for tests and other endpoints.
    QUrl authorizeEndpoint = QUrl(QStringLiteral("https://www.dropbox.com/oauth2/authorize"));
    QUrl apiBase = QUrl(QStringLiteral("https://api.dropboxapi.com"));
    QUrl contentBase = QUrl(QStringLiteral("https://content.dropboxapi.com"));
    std::function<void(const QUrl&)> openInBrowser;
    QString pendingState() const { return m_pendingState; }

  signals:
    // The end of a link's token exchange; `message` explains a failure.
    void linkFinished(bool linked, const QString& message);

  private:
    void exchangeCode(const QString& code, const QString& verifier, const QUrl& redirect);
    void failLink(const QString& message);
    void storeCredentials(const QString& userId, const DropboxCredentials& credentials,
                          std::function<void(bool)> done);
    static DropboxCredentials parseCredentials(const QString& stored);
    void revoke(const QString& accessToken);
    QNetworkReply* postForm(const QUrl& url, const QByteArray& form);

    QString m_appKey, m_appSecret, m_root;
    QStringList m_userIds;
    QString m_pendingState;
    QString m_codeVerifier;
    QPointer<LoopbackRedirect> m_redirect;
    QHash<QString, DropboxCredentials> m_credentials;
    QNetworkAccessManager* m_network = nullptr;
    DropboxSessionDelegate* m_delegate = nullptr;
};
