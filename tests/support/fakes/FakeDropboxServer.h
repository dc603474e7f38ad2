#pragma once
#include "support/fakes/FakeHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class DropboxSession;

// The part of the Dropbox HTTP API (v2) our client uses, on one loopback port for every
// host: authorize (answering the browser's visit with the redirect), the token endpoint
// (code with PKCE, refresh), revoke, list_folder(/continue) paged by cursor, download,
// upload and upload sessions. The account's files are a folder on disk (root()).
class FakeDropboxServer {
  public:
    explicit FakeDropboxServer(const QString& appKey = QStringLiteral("testkey"));

    bool start();
    FakeHttpServer& http() { return m_http; }
    QUrl baseUrl() const { return m_http.baseUrl(); }
    QString root() const { return m_root; }
    QString accountId() const { return QStringLiteral("dbid:AAH4fake"); }

    // Points a session's endpoints here.
    void configure(DropboxSession& session) const;
    // The browser's visit of the authorize page: the URL it is sent to next, or empty (then
    // the page shows the code, without a redirect: shownCode).
    QUrl visitAuthorize(const QUrl& authorizeUrl);
    // The user declines on the authorize page (the return carries error=access_denied).
    bool denyAuthorize = false;
    // The code the authorize page last showed for the user to paste (a link without redirect).
    QString shownCode;
    // A token pair issued without the browser (benchmarks); returns the access token.
    QString grantTokens(QString* refreshToken = nullptr);

    // Every access token issued so far answers "expired" from now on.
    void expireAccessTokens();
    // Refresh tokens stop working (the user revoked the app elsewhere).
    void revokeRefreshTokens();
    bool isAccessTokenValid(const QString& token) const { return m_access.contains(token); }
    int revokeCount() const { return m_revokes; }

    // Entries per listing page; 0: all in one.
    int pageSize = 0;
    // Download answers stop after this many bytes until http().release(); -1: never.
    qint64 holdDownloadsAfter = -1;
    // The size listings and download results claim for a path ("/a.bin"), in place of the true one.
    QHash<QString, QJsonValue> listedSizes;
    // "path Range" of every download, in order.
    QStringList ranges;
    // Consulted first for every API call ("/2/files/upload", its argument or JSON body).
    std::function<std::optional<FakeHttpResponse>(const QByteArray& endpoint, const QJsonObject& arg)>
        intercept;
    // "endpoint path" for every API call, in order.
    QStringList calls;

    static FakeHttpResponse apiError(int status, const QString& summary, const QJsonObject& error);

  private:
    FakeHttpResponse handle(FakeHttpRequest& request);
    FakeHttpResponse authorize(const FakeHttpRequest& request);
    FakeHttpResponse token(const FakeHttpRequest& request);
    FakeHttpResponse listFolder(const QString& path, int offset);
    FakeHttpResponse download(const FakeHttpRequest& request, const QJsonObject& arg);
    FakeHttpResponse upload(FakeHttpRequest& request, const QJsonObject& commit, const QString& stagedFile);
    FakeHttpResponse uploadSession(const QByteArray& endpoint, FakeHttpRequest& request,
                                   const QJsonObject& arg);
    std::optional<QString> localPath(const QString& remote) const;
    QJsonObject metadata(const QString& localPath) const;
    QString issue(QString* refresh);

    FakeHttpServer m_http;
    QTemporaryDir m_dir;
    QString m_root, m_spool;
    QString m_appKey;
    QSet<QString> m_access, m_expired, m_refresh;
    struct Grant {
        QString challenge, redirectUri;
    };
    QHash<QString, Grant> m_codes;
    QHash<QString, QString> m_sessions;     // upload session id -> staging file
    mutable QHash<QString, QString> m_revs; // revision -> file it was given for
    int m_revokes = 0;
    int m_serial = 0;
};
