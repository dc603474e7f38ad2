#pragma once
#include "support/fakes/FakeHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class BoxSession;

// The part of the Box Content API our client uses, on one loopback port for every host:
// the authorize page (answering the browser's visit with the redirect), the token endpoint
// (code, single-use refresh tokens), revoke, the user, folders and their items paged by
// marker, downloads through a signed address, uploads (multipart) and upload sessions in
// parts. The account's files are a folder on disk (root()); ids are given on first sight.
class FakeBoxServer {
  public:
    FakeBoxServer(const QString& clientId = QStringLiteral("boxclient"),
                  const QString& clientSecret = QStringLiteral("boxsecret"));

    bool start();
    FakeHttpServer& http() { return m_http; }
    QUrl baseUrl() const { return m_http.baseUrl(); }
    QString root() const { return m_root; }
    QString login() const { return QStringLiteral("reader@example.com"); }

    // Points a session's endpoints here.
    void configure(BoxSession& session) const;
    // A token pair issued without the browser (benchmarks); returns the access token.
    QString grantTokens(QString* refreshToken = nullptr);
    // The id of the file or folder at `relative` ("" the root), given now if new.
    QString idOf(const QString& relative);

    // Every access token issued so far is refused from now on.
    void expireAccessTokens();
    bool isAccessTokenValid(const QString& token) const { return m_access.contains(token); }
    int revokeCount() const { return m_revokes; }
    int refreshCount() const { return m_refreshes; }

    // Entries per listing page at most (the service's own cap is 1000).
    int maxPageSize = 1000;
    qint64 partSize = 8LL * 1024 * 1024;
    // Download answers stop after this many bytes until http().release(); -1: never.
    qint64 holdDownloadsAfter = -1;
    // Consulted first for every API call with its method and path.
    std::function<std::optional<FakeHttpResponse>(const FakeHttpRequest&)> intercept;
    // "METHOD path" of every call, in order.
    QStringList calls;

    static FakeHttpResponse apiError(int status, const QString& code);

  private:
    FakeHttpResponse handle(FakeHttpRequest& request);
    FakeHttpResponse authorize(const FakeHttpRequest& request);
    FakeHttpResponse token(const FakeHttpRequest& request);
    FakeHttpResponse folder(const QString& id);
    FakeHttpResponse items(const QString& id, const FakeHttpRequest& request);
    FakeHttpResponse upload(FakeHttpRequest& request);
    FakeHttpResponse createSession(const FakeHttpRequest& request);
    FakeHttpResponse uploadPart(const QString& sessionId, FakeHttpRequest& request);
    // The session and offset of a valid part's upload, which goes straight into place.
    std::optional<std::pair<QString, qint64>> partOf(const FakeHttpRequest& request) const;
    class FormWriter;
    FakeHttpResponse placeForm(const FormWriter& form);
    FakeHttpResponse placedAnswer(const QString& placed, const QString& error);
    FakeHttpResponse commit(const QString& sessionId, const FakeHttpRequest& request);
    QJsonObject item(const QString& relative);
    std::optional<QString> localPath(const QString& id) const;
    QString issue(QString* refresh);
    QString placeFile(const QString& folderId, const QString& name, const QString& source, bool move,
                      qint64 offset, qint64 length, QString* error);

    FakeHttpServer m_http;
    QTemporaryDir m_dir;
    QString m_root, m_spool;
    QString m_clientId, m_clientSecret;
    QSet<QString> m_access, m_refresh;
    QHash<QString, QString> m_codes;  // code -> redirect uri
    QHash<QString, QString> m_ids;    // id -> path below the root
    QHash<QString, QString> m_signed; // signed download key -> file id
    struct Session {
        QString folderId, name, staging;
        qint64 size = 0;
        QSet<qint64> parts; // offsets received
    };
    QHash<QString, Session> m_sessions;
    QHash<const FakeBodyWriter*, std::weak_ptr<FormWriter>> m_forms; // forms on their way in
    int m_revokes = 0;
    int m_refreshes = 0;
    int m_serial = 0;
    int m_nextId = 1000;
};
