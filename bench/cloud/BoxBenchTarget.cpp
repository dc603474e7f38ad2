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
#include <unistd.h>

namespace {

class BoxBenchTarget : public CloudBenchTarget {
  public:
    QString name() const override { return QStringLiteral("box"); }

    bool startServer(const QString& bigFile) override {
        m_server = std::make_unique<FakeBoxServer>();
        if (!m_server->start())
            return false;
        m_access = m_server->grantTokens(&m_refresh);
        const QString target = m_server->root() + QStringLiteral("/big.bin");
        if (::link(QFile::encodeName(bigFile).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(bigFile, target))
            return false;
        // Ids are given on the server's thread.
        m_fileId = m_server->idOf(QStringLiteral("big.bin"));
        m_rootId = m_server->idOf(QString());
        return true;
    }
    void stopServer() override { m_server.reset(); }

    bool makeClient() override {
        fnd::Keychain::setBackend(std::make_shared<MemoryCredentialBackend>());
        fnd::Keychain::set(
            QStringLiteral("BoxAccount"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("user"), m_server->login()},
                                                        {QStringLiteral("access_token"), m_access},
                                                        {QStringLiteral("refresh_token"), m_refresh}})
                                  .toJson(QJsonDocument::Compact)));
        m_session = std::make_unique<BoxSession>(QStringLiteral("boxclient"), QStringLiteral("boxsecret"));
        m_server->configure(*m_session);
        m_client = std::make_unique<BoxClient>(m_session.get());
        return true;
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

    qint64 takeUpload(const QString& name) override {
        return takeFile(m_server->root() + QLatin1Char('/') + name);
    }

  private:
    QString authorization() const { return QStringLiteral("Authorization: Bearer ") + m_access; }
    QString url(const QString& path) const {
        return m_server->baseUrl().toString(QUrl::StripTrailingSlash) + path;
    }
    static BoxClient::Done finisher(Done done) {
        return [done = std::move(done)](int code) {
            done(code == BoxClient::kSuccess, BoxClient::readableError(code));
        };
    }

    std::unique_ptr<FakeBoxServer> m_server;
    QString m_access, m_refresh, m_fileId, m_rootId;
    std::unique_ptr<BoxSession> m_session;
    std::unique_ptr<BoxClient> m_client;
};

} // namespace

std::unique_ptr<CloudBenchTarget> makeBoxBenchTarget() {
    return std::make_unique<BoxBenchTarget>();
}
