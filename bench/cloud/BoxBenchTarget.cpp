/*
 * Adapts BoxClient to the cloud bench's target interface. startServer runs in the server's process
 * and hands over, as JSON, the fake's address, root folder, login, the ids of big.bin and the root
 * folder, and the tokens. makeClient runs in the bench's process: it rebuilds the account in an
 * in-memory keychain and points a BoxSession at that address. Transfers go through BoxClient and
 * end through finisher, and the curl arguments reach the same endpoints with the same bearer
 * token.
 */
#include "CloudBenchTarget.h"

#include "cloud/BoxClient.h"
#include "cloud/BoxSession.h"
#include "foundation/Keychain.h"
#include "support/MemoryCredentialBackend.h"
#include "support/fakes/FakeBoxServer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class BoxBenchTarget : public CloudBenchTarget {
  public:
    QString name() const override { return QStringLiteral("box"); }

    // Any failure returns an empty object, which the caller treats as a failed start.
    QJsonObject startServer(const QString& bigFile) override {
        m_server = std::make_unique<FakeBoxServer>();
        if (!m_server->start())
            return {};
        QString refresh;
        const QString access = m_server->grantTokens(&refresh);
        if (!placeBigFile(bigFile, m_server->root()))
            return {};
        // The base has its trailing slash stripped because every path appended to it begins with
        // '/'.
        return {{QStringLiteral("base"), m_server->baseUrl().toString(QUrl::StripTrailingSlash)},
                {QStringLiteral("root"), m_server->root()},
                {QStringLiteral("login"), m_server->login()},
                {QStringLiteral("file"), m_server->idOf(QStringLiteral("big.bin"))},
                {QStringLiteral("folder"), m_server->idOf(QString())},
                {QStringLiteral("access"), access},
                {QStringLiteral("refresh"), refresh}};
    }

    bool makeClient(const QJsonObject& server) override {
        const auto text = [&server](const char* key) { return server.value(QLatin1String(key)).toString(); };
        m_base = text("base");
        m_root = text("root");
        m_access = text("access");
        m_fileId = text("file");
        m_rootId = text("folder");
        // The in-memory backend keeps the account record out of the system keychain; it must be
        // installed before the record is written.
        fnd::Keychain::setBackend(std::make_shared<MemoryCredentialBackend>());
        fnd::Keychain::set(
            QStringLiteral("BoxAccount"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("user"), text("login")},
                                                        {QStringLiteral("access_token"), m_access},
                                                        {QStringLiteral("refresh_token"), text("refresh")}})
                                  .toJson(QJsonDocument::Compact)));
        m_session = std::make_unique<BoxSession>(QStringLiteral("boxclient"), QStringLiteral("boxsecret"));
        // Every endpoint of the session is redirected to the fake. For a base B, the API lives at
        // B/2.0 and uploads at B/api/2.0, matching the curl paths below.
        m_session->authorizeEndpoint = QUrl(m_base + QStringLiteral("/api/oauth2/authorize"));
        m_session->oauthBase = m_base + QStringLiteral("/oauth2");
        m_session->apiBase = m_base + QStringLiteral("/2.0");
        m_session->uploadBase = m_base + QStringLiteral("/api/2.0");
        m_client = std::make_unique<BoxClient>(m_session.get());
        // An empty base means the JSON lacked the server's fields.
        return !m_base.isEmpty();
    }

    void download(const QString& destination, Done done) override {
        m_client->download(m_fileId, destination, {}, finisher(std::move(done)));
    }
    void upload(const QString& source, const QString& name, Done done) override {
        m_client->upload(m_rootId, source, name, QStringLiteral("bin"), finisher(std::move(done)));
    }

    // curl follows the redirect to the signed address, as the client does.
    QStringList curlDownload(const QString& destination) const override {
        return {
            QStringLiteral("-L"), QStringLiteral("-H"),
            authorization(),      QStringLiteral("-o"),
            destination,          url(QStringLiteral("/2.0/files/") + m_fileId + QStringLiteral("/content"))};
    }
    // curl sends the file in one form; the client in session parts.
    QStringList curlUpload(const QString& source, const QString& name) const override {
        return {QStringLiteral("-o"),
                QStringLiteral("/dev/null"),
                QStringLiteral("-H"),
                authorization(),
                QStringLiteral("-F"),
                QStringLiteral("attributes={\"name\":\"%1\",\"parent\":{\"id\":\"%2\"}}").arg(name, m_rootId),
                QStringLiteral("-F"),
                QStringLiteral("file=@") + source,
                url(QStringLiteral("/api/2.0/files/content"))};
    }

    // The fake stores an upload named name directly under its root, so the size is read and the
    // file removed there.
    qint64 takeUpload(const QString& name) override { return takeFile(m_root + QLatin1Char('/') + name); }

  private:
    QString authorization() const { return QStringLiteral("Authorization: Bearer ") + m_access; }
    QString url(const QString& path) const { return m_base + path; }
    // Turns BoxClient's CloudResult into the bench's (ok, message) callback, moving done into the
    // lambda.
    static BoxClient::Done finisher(Done done) {
        return [done = std::move(done)](const CloudResult& result) {
            done(result.ok(), BoxClient::messageOf(result));
        };
    }

    std::unique_ptr<FakeBoxServer> m_server;
    // Copied from the server JSON in makeClient; m_server stays null in the bench's process.
    QString m_base, m_root, m_access, m_fileId, m_rootId;
    std::unique_ptr<BoxSession> m_session;
    std::unique_ptr<BoxClient> m_client;
};

} // namespace

std::unique_ptr<CloudBenchTarget> makeBoxBenchTarget() {
    return std::make_unique<BoxBenchTarget>();
}
