#pragma once
#include "support/fakes/FakeHttpServer.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class SugarSyncConnector;

// The part of the SugarSync REST API (XML) our client uses, on one loopback port: the
// app authorization (refresh token) and access token, the user record, folder contents
// paged by start/max, file creation, data upload and download. The account's magic
// briefcase is a folder on disk (briefcase()); every folder and file gets an address
// ".../folder/:sc:1:<n>" or ".../file/:sc:1:<n>" when first listed.
class FakeSugarSyncServer {
  public:
    FakeSugarSyncServer();

    bool start();
    FakeHttpServer& http() { return m_http; }
    QUrl baseUrl() const { return m_http.baseUrl(); }
    QString briefcase() const { return m_briefcase; }

    // A connector with the keys this server accepts, pointed here.
    std::unique_ptr<SugarSyncConnector> makeConnector() const;
    void configure(SugarSyncConnector& connector) const;

    // The account that signs in.
    QString user = QStringLiteral("reader@example.com");
    QString password = QStringLiteral("open sesame");
    // Items per listing page at most (a client's larger "max" is cut to it); 0: no cap.
    int pageCap = 0;
    // Download answers stop after this many bytes until http().release(); -1: never.
    qint64 holdDownloadsAfter = -1;
    // Consulted first for every request ("METHOD /path").
    std::function<std::optional<FakeHttpResponse>(const QString& call)> intercept;
    // "METHOD /path" of every request, in order.
    QStringList calls;

    // Puts a file into the briefcase (relative path, folders made on the way).
    void put(const QString& relative, const QByteArray& content);
    // The address of a folder or file of the briefcase ("" is the briefcase itself).
    QUrl folderUrl(const QString& relative);
    QUrl fileUrl(const QString& relative);
    // Access tokens issued so far stop working.
    void expireAccessTokens() { m_access.clear(); }
    bool isAccessToken(const QString& token) const { return m_access.contains(token); }
    int accessTokensIssued() const { return m_issued; }

    static constexpr const char* kAppId = "/sc/1/1_1";
    static constexpr const char* kAccessKey = "test-access-key";
    static constexpr const char* kPrivateKey = "test-private-key";

  private:
    FakeHttpResponse handle(FakeHttpRequest& request);
    FakeHttpResponse appAuthorization(const FakeHttpRequest& request);
    FakeHttpResponse authorization(const FakeHttpRequest& request);
    FakeHttpResponse userRecord() const;
    FakeHttpResponse contents(const QString& folder, const FakeHttpRequest& request);
    FakeHttpResponse createFile(const QString& folder, const FakeHttpRequest& request);
    FakeHttpResponse putData(const QString& file, FakeHttpRequest& request);
    FakeHttpResponse getData(const QString& file) const;
    QString idFor(const QString& local);
    QString base() const { return baseUrl().toString(); }

    FakeHttpServer m_http;
    QTemporaryDir m_dir;
    QString m_briefcase;
    QHash<QString, QString> m_ids;   // id -> local path
    QHash<QString, QString> m_paths; // local path -> id
    QSet<QString> m_refresh, m_access;
    int m_serial = 0;
    int m_issued = 0;
};
