#pragma once
#include "cloud/CloudResult.h"
#include "cloud/HttpTransfer.h"
#include "cloud/SugarSyncItem.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The client of the SugarSync REST service (XML), made once at launch with the
// application's credentials and the user-agent text it sends. Signing in turns the user's
// e-mail and password into the app's refresh token and an access token, which goes only
// to the service's own host, over HTTPS (plain HTTP only on the loopback address).
// Every completion runs later on the run loop, and only while its `context` lives; a
// transfer stops when its context goes. An operation without an address, or with one that
// is not the service's, completes with an error; answers are read without recursion and
// nested at most a few dozen deep, and a listing stops at a page and entry cap.
class SugarSyncConnector : public QObject {
    Q_OBJECT
  public:
    SugarSyncConnector(const QString& applicationId, const QString& accessKey,
                       const QString& privateAccessKey, const QString& userAgent);
    ~SugarSyncConnector() override;

    QString applicationId() const { return m_applicationId; }
    QString accessKey() const { return m_accessKey; }
    QString userAgent() const { return m_userAgent; }
    bool isConfigured() const {
        return !m_applicationId.isEmpty() && !m_accessKey.isEmpty() && !m_privateAccessKey.isEmpty();
    }

    // Where the service is; replaceable for tests and other endpoints.
    QUrl apiBase = QUrl(QStringLiteral("https://api.sugarsync.com"));
    // Entries asked for per listing page.
    int pageSize = 500;
    // A transfer that stays silent this long fails.
    int transferTimeoutSeconds = 60;
    // A listing that asks for more is followed this far at most.
    int maxListingPages = 1000;
    int maxListingEntries = 100000;

    using Done = std::function<void(const QString& error)>;
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // A sign-in's end, its failure by cause (refused, unreachable, not set up, service).
    using SignInDone = std::function<void(const CloudResult& result)>;

    void signIn(const QString& user, const QString& password, QObject* context, SignInDone done);
    void getUser(QObject* context, std::function<void(const SugarSyncUser&, const QString& error)> done);
    // Every page of a folder's contents address, in the service's order.
    void listFolder(const QUrl& contents, QObject* context,
                    std::function<void(const QList<SugarSyncItem>&, const QString& error)> done);
    // A new file entry in the folder `parent`; completes with its address.
    void createFile(const QString& name, const QString& mediaType, const QUrl& parent, QObject* context,
                    std::function<void(const QUrl& file, const QString& error)> done);
    // Sends the whole file at `sourcePath` as the data of `file`.
    void uploadData(const QUrl& file, const QString& sourcePath, QObject* context, Progress progress,
                    Done done);
    // Streams the data at `fileData` to `destination` (replacing a file there once all has come).
    void getFileData(const QUrl& fileData, const QString& destination, QObject* context, Progress progress,
                     Done done);

    // Forgets the tokens and stops what is in flight.
    void signOut();
    bool isSignedIn() const { return !m_accessToken.isEmpty(); }

    // Whether `url` is one of the service's own addresses (its host and port, by a scheme
    // the client may use).
    bool isServiceUrl(const QUrl& url) const;
    // Whether `url` may be fetched at all: HTTPS, or HTTP on the loopback address.
    static bool isAllowedUrl(const QUrl& url);
    // A request for `url` with the user agent, and the access token when `url` is the
    // service's own.
    QNetworkRequest requestFor(const QUrl& url) const;
    // The same for a file transfer.
    HttpRequest httpRequestFor(const QUrl& url, const QByteArray& method = "GET") const;
    QNetworkAccessManager& network();

  protected:
    QString privateAccessKey() const { return m_privateAccessKey; }

  private:
    struct Call;
    struct Listing;
    void send(const std::shared_ptr<Call>& call);
    void finished(const std::shared_ptr<Call>& call, QNetworkReply* reply);
    void renewAccessToken(std::function<void(const CloudResult&)> done);
    static CloudResult signInFailure(const CloudResult& result);
    QString unsendable(const QUrl& url, bool authorized) const;
    void listPage(const std::shared_ptr<Listing>& listing, int start);
    QNetworkReply* track(QNetworkReply* reply);
    void untrack(QNetworkReply* reply);

    QString m_applicationId, m_accessKey, m_privateAccessKey, m_userAgent;
    QString m_refreshToken, m_accessToken;
    QUrl m_userUrl;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QSet<QNetworkReply*> m_replies;
    QSet<HttpTransfer*> m_transfers;
    void runTransfer(const std::function<HttpRequest()>& request, QPointer<QObject> context,
                     Progress progress, Done done, bool renewed = false);
};
