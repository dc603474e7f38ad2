#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class LoopbackRedirect;
class QNetworkAccessManager;
class QNetworkReply;

// The Box account of the application: the client's keys, the endpoints, the signed-in
// user and the tokens. Signing in uses the authorization code flow in the desktop browser,
// which returns to a loopback address of ours; only a return with the state of the
// sign-in this session started is accepted. The user and the tokens live in the credential
// store only, as one item, so a renewed pair replaces the old one in one write.
class BoxSession : public QObject {
    Q_OBJECT
  public:
    BoxSession(const QString& clientId, const QString& clientSecret);
    ~BoxSession() override;

    static BoxSession* shared();
    // The session is kept for the process; a new one replaces the old.
    static void setShared(BoxSession* session);

    bool isConfigured() const { return !m_clientId.isEmpty() && !m_clientSecret.isEmpty(); }
    bool isSignedIn() const { return !m_account.user.isEmpty(); }
    // The login of the signed-in account; empty while nobody is signed in.
    QString user() const { return m_account.user; }

    // Opens the browser at the sign-in page; signInFinished tells the end. False when it
    // cannot start (no keys, no loopback port).
    bool signIn();
    // A return of the browser: true only for the state of the pending sign-in. Its code is
    // exchanged for tokens in the background.
    bool handleRedirect(const QUrl& url);
    bool isSigningIn() const { return !m_pendingState.isEmpty(); }
    // Forgets the user and the tokens here and revokes them at the service (not waited for).
    void signOut();

    // The current access token, read once from the credential store; empty when there is
    // none. `done` runs only while `context` lives.
    void withAccessToken(QObject* context, std::function<void(const QString& token)> done);
    // A new token pair in place of the one that gave `rejected`; refreshes run one at a
    // time, and a caller whose token was already replaced gets the new one at once.
    void refreshAccessToken(const QString& rejected, QObject* context,
                            std::function<void(const QString& token)> done);

    QNetworkAccessManager& network();
    static QByteArray userAgent() { return QByteArrayLiteral("Pagewick/1.0 (Box client)"); }

    // Where the browser and the requests go; replaceable for tests and other endpoints.
    QUrl authorizeEndpoint = QUrl(QStringLiteral("https://account.box.com/api/oauth2/authorize"));
    QString oauthBase = QStringLiteral("https://api.box.com/oauth2");
    QString apiBase = QStringLiteral("https://api.box.com/2.0");
    QString uploadBase = QStringLiteral("https://upload.box.com/api/2.0");
    std::function<void(const QUrl&)> openInBrowser;
    QString pendingState() const { return m_pendingState; }
    QUrl redirectUri() const;

  signals:
    // The end of a sign-in; `message` explains a failure.
    void signInFinished(bool signedIn, const QString& message);

  private:
    struct Account {
        QString user, accessToken, refreshToken;
    };
    void exchangeCode(const QString& code, const QUrl& redirect);
    void fetchUser(const Account& tokens);
    void failSignIn(const QString& message);
    void store(const Account& account, std::function<void(bool)> done);
    void finishRefresh(const QString& token);
    QNetworkReply* postForm(const QString& url, const QList<QPair<QString, QString>>& fields);
    void loadAccount(std::function<void()> then);

    QString m_clientId, m_clientSecret;
    Account m_account;
    bool m_loaded = false;
    QList<std::function<void()>> m_afterLoad;
    bool m_refreshing = false;
    QList<std::function<void(const QString&)>> m_refreshWaiters;
    QString m_pendingState;
    QPointer<LoopbackRedirect> m_redirect;
    QNetworkAccessManager* m_network = nullptr;
};
