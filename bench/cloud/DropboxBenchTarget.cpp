/*
 * Adapts DropboxClient, which reports through delegate callbacks, to the bench's callback
 * interface. The target acts as its own private delegate. download and upload park the bench's
 * Done in m_done and start the client call, and the four delegate methods pass success or the
 * error message to finish, which fires and clears it. The server side hands over the address, root
 * folder, account id and tokens. The client side stores them in an in-memory keychain under the
 * account id and points both session bases at the fake.
 */
#include "CloudBenchTarget.h"

#include "cloud/DropboxClient.h"
#include "cloud/DropboxSession.h"
#include "foundation/Keychain.h"
#include "support/MemoryCredentialBackend.h"
#include "support/fakes/FakeDropboxServer.h"

#include <QFile>
#include <QFileInfo>

namespace {

class DropboxBenchTarget : public CloudBenchTarget, DropboxClientDelegate {
  public:
    QString name() const override { return QStringLiteral("dropbox"); }

    // Returns an empty object when the fake does not start or big.bin cannot be placed in its
    // root.
    QJsonObject startServer(const QString& bigFile) override {
        m_server = std::make_unique<FakeDropboxServer>();
        if (!m_server->start())
            return {};
        QString refresh;
        const QString access = m_server->grantTokens(&refresh);
        if (!placeBigFile(bigFile, m_server->root()))
            return {};
        return {{QStringLiteral("base"), m_server->baseUrl().toString()},
                {QStringLiteral("root"), m_server->root()},
                {QStringLiteral("account"), m_server->accountId()},
                {QStringLiteral("access"), access},
                {QStringLiteral("refresh"), refresh}};
    }

    bool makeClient(const QJsonObject& server) override {
        const auto text = [&server](const char* key) { return server.value(QLatin1String(key)).toString(); };
        m_base = text("base");
        m_root = text("root");
        m_access = text("access");
        fnd::Keychain::setBackend(std::make_shared<MemoryCredentialBackend>());
        fnd::Keychain::set(QStringLiteral("DropboxUserIds"), text("account"));
        // The token record's key carries the account id listed under DropboxUserIds, so the two
        // entries must agree.
        fnd::Keychain::set(QStringLiteral("DropboxToken:") + text("account"),
                           QStringLiteral("{\"access_token\":\"%1\",\"refresh_token\":\"%2\"}")
                               .arg(m_access, text("refresh")));
        m_session = std::make_unique<DropboxSession>(QStringLiteral("testkey"), QStringLiteral("secret"),
                                                     DropboxSession::kRootDropbox);
        m_session->authorizeEndpoint = QUrl(m_base + QStringLiteral("/oauth2/authorize"));
        // API and content requests share the fake's one base, which curl's URLs also use.
        m_session->apiBase = QUrl(m_base);
        m_session->contentBase = QUrl(m_base);
        m_client = std::make_unique<DropboxClient>(m_session.get());
        m_client->setDelegate(this);
        return !m_base.isEmpty();
    }

    void download(const QString& destination, Done done) override {
        // m_done holds one pending callback, so only one transfer may run at a time; a new start
        // replaces the callback of an unfinished one.
        m_done = std::move(done);
        m_client->loadFile(QStringLiteral("/big.bin"), destination);
    }
    void upload(const QString& source, const QString& name, Done done) override {
        m_done = std::move(done);
        m_client->uploadFile(name, QStringLiteral("/"), {}, source);
    }

    // Mirrors the client's download: a POST to /2/files/download with the path in the
    // Dropbox-API-Arg header and the body saved to destination.
    QStringList curlDownload(const QString& destination) const override {
        return {QStringLiteral("-X"),
                QStringLiteral("POST"),
                QStringLiteral("-H"),
                authorization(),
                QStringLiteral("-H"),
                QStringLiteral("Dropbox-API-Arg: {\"path\":\"/big.bin\"}"),
                QStringLiteral("-H"),
                QStringLiteral("Content-Type: application/octet-stream"),
                QStringLiteral("-o"),
                destination,
                url(QStringLiteral("/2/files/download"))};
    }
    // Mode "add" goes in the argument header; -T streams source as the request body while -X keeps
    // the method POST.
    QStringList curlUpload(const QString& source, const QString& name) const override {
        return {QStringLiteral("-o"),
                QStringLiteral("/dev/null"),
                QStringLiteral("-X"),
                QStringLiteral("POST"),
                QStringLiteral("-H"),
                authorization(),
                QStringLiteral("-H"),
                QStringLiteral("Dropbox-API-Arg: {\"path\":\"/%1\",\"mode\":\"add\"}").arg(name),
                QStringLiteral("-H"),
                QStringLiteral("Content-Type: application/octet-stream"),
                QStringLiteral("-T"),
                source,
                url(QStringLiteral("/2/files/upload"))};
    }

    qint64 takeUpload(const QString& name) override { return takeFile(m_root + QLatin1Char('/') + name); }

  private:
    QString authorization() const { return QStringLiteral("Authorization: Bearer ") + m_access; }
    QString url(const QString& endpoint) const { return m_base + endpoint; }

    void clientLoadedFile(DropboxClient*, const QString&) override { finish(true, {}); }
    void clientLoadFileFailed(DropboxClient*, const DropboxError& e) override { finish(false, e.message); }
    void clientUploadedFile(DropboxClient*, const QString&, const QString&, const DropboxEntry&) override {
        finish(true, {});
    }
    void clientUploadFileFailed(DropboxClient*, const DropboxError& e) override { finish(false, e.message); }
    // std::exchange clears m_done before the call. A second delegate callback for the same
    // transfer then finds it empty and does nothing, and done may start the next transfer.
    void finish(bool ok, const QString& error) {
        if (Done done = std::exchange(m_done, nullptr))
            done(ok, error);
    }

    std::unique_ptr<FakeDropboxServer> m_server; // in the server's process
    QString m_base, m_root, m_access;
    std::unique_ptr<DropboxSession> m_session;
    std::unique_ptr<DropboxClient> m_client;
    Done m_done;
};

} // namespace

std::unique_ptr<CloudBenchTarget> makeDropboxBenchTarget() {
    return std::make_unique<DropboxBenchTarget>();
}
