#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class DropboxSession;

class DropboxSessionDelegate {
  public:
    virtual ~DropboxSessionDelegate() = default;
    virtual void sessionDidReceiveAuthorizationFailure(DropboxSession* session, const QString& userId) {}
};

// Told when a request of the session starts and stops (the activity indicator).
class DropboxNetworkRequestDelegate {
  public:
    virtual ~DropboxNetworkRequestDelegate() = default;
    virtual void networkRequestStarted() {}
    virtual void networkRequestStopped() {}
};

// The shared session of the Dropbox service: the application's key pair, the root,
// and the linked accounts. Linking goes through the desktop browser and returns
// through the "db-<key>" URL scheme; only a return that carries the state of a link
// this session started is accepted.
class DropboxSession : public QObject {
    Q_OBJECT
  public:
    static inline const QString kRootDropbox = QStringLiteral("dropbox");
    static inline const QString kRootAppFolder = QStringLiteral("sandbox");

    DropboxSession(const QString& appKey, const QString& appSecret, const QString& root);

    static DropboxSession* sharedSession();
    // The session is kept for the process; a new one replaces the old.
    static void setSharedSession(DropboxSession* session);
    static void setNetworkRequestDelegate(DropboxNetworkRequestDelegate* delegate);
    static DropboxNetworkRequestDelegate* networkRequestDelegate();

    void setDelegate(DropboxSessionDelegate* delegate) { m_delegate = delegate; }
    DropboxSessionDelegate* delegate() const { return m_delegate; }

    QString appKey() const { return m_appKey; }
    QString root() const { return m_root; }
    QString urlScheme() const { return QStringLiteral("db-") + m_appKey; }
    bool isConfigured() const { return !m_appKey.isEmpty() && !m_appSecret.isEmpty(); }

    bool isLinked() const { return !m_userIds.isEmpty(); }
    QStringList userIds() const { return m_userIds; }
    void unlinkAll();

    // Starts linking (again, for a known user id) through the browser.
    void linkFromController(QObject* controller) { linkUserIdFromController(QString(), controller); }
    void linkUserIdFromController(const QString& userId, QObject* controller);
    // The return of a link: true only for our scheme with the state of a pending link.
    bool handleOpenURL(const QUrl& url);

    // Reports that the service refused the stored credentials of a user.
    void reportAuthorizationFailure(const QString& userId);

    // Where the browser is sent to link; replaceable for tests and other endpoints.
    QUrl authorizeEndpoint = QUrl(QStringLiteral("https://www.dropbox.com/1/connect"));
    std::function<void(const QUrl&)> openInBrowser;
    QString pendingState() const { return m_pendingState; }

  private:
    QString m_appKey, m_appSecret, m_root;
    QStringList m_userIds;
    QString m_pendingState;
    DropboxSessionDelegate* m_delegate = nullptr;
};
