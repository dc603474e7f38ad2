/*
 * Adapts SugarSyncConnector to the bench's target interface. The fake keeps its files in a
 * briefcase folder. startServer hands over the fake's address, the briefcase's path and URL, the
 * data URLs of big.bin and curl.bin, and the user's credentials. makeClient signs in synchronously
 * and takes the resulting Authorization header for curl. An upload is two calls: one creates the
 * file in the briefcase, the next sends its data.
 */
#include "CloudBenchTarget.h"

#include "cloud/SugarSyncConnector.h"
#include "support/fakes/FakeSugarSyncServer.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace {

class SugarSyncBenchTarget : public CloudBenchTarget {
  public:
    QString name() const override { return QStringLiteral("sugarsync"); }

    QJsonObject startServer(const QString& bigFile) override {
        m_server = std::make_unique<FakeSugarSyncServer>();
        if (!m_server->start())
            return {};
        if (!placeBigFile(bigFile, m_server->briefcase()))
            return {};
        return {{QStringLiteral("base"), m_server->baseUrl().toString()},
                {QStringLiteral("briefcase"), m_server->briefcase()},
                {QStringLiteral("briefcaseUrl"), m_server->folderUrl(QString()).toString()},
                {QStringLiteral("bigData"),
                 m_server->fileUrl(QStringLiteral("big.bin")).toString() + QStringLiteral("/data")},
                {QStringLiteral("curlData"),
                 m_server->fileUrl(QStringLiteral("curl.bin")).toString() + QStringLiteral("/data")},
                {QStringLiteral("user"), m_server->user},
                {QStringLiteral("password"), m_server->password}};
    }

    bool makeClient(const QJsonObject& server) override {
        const auto text = [&server](const char* key) { return server.value(QLatin1String(key)).toString(); };
        m_briefcasePath = text("briefcase");
        m_briefcase = QUrl(text("briefcaseUrl"));
        m_bigData = QUrl(text("bigData"));
        m_curlData = QUrl(text("curlData"));
        m_client = std::make_unique<SugarSyncConnector>(QString::fromLatin1(FakeSugarSyncServer::kAppId),
                                                        QString::fromLatin1(FakeSugarSyncServer::kAccessKey),
                                                        QString::fromLatin1(FakeSugarSyncServer::kPrivateKey),
                                                        QStringLiteral("Pagewick-bench/1.0"));
        m_client->apiBase = QUrl(text("base"));
        // A nested loop turns the asynchronous sign-in into a blocking step; the message set by
        // the callback decides it, and an empty one means success.
        QEventLoop loop;
        QString error = QStringLiteral("no answer");
        m_client->signIn(text("user"), text("password"), nullptr, [&](const CloudResult& r) {
            error = r.message;
            loop.quit();
        });
        loop.exec();
        // The header is read from a request the connector builds for big.bin's data, so curl sends
        // the same token the client uses. This must come after sign-in.
        m_token = QString::fromUtf8(m_client->requestFor(m_bigData).rawHeader("Authorization"));
        return error.isEmpty();
    }

    void download(const QString& destination, Done done) override {
        m_client->getFileData(m_bigData, destination, nullptr, {},
                              [done](const QString& e) { done(e.isEmpty(), e); });
    }
    void upload(const QString& source, const QString& name, Done done) override {
        m_client->createFile(name, QStringLiteral("bin"), m_briefcase, nullptr,
                             [this, source, done](const QUrl& file, const QString& e) {
                                 if (!e.isEmpty()) {
                                     done(false, e);
                                     return;
                                 }
                                 m_client->uploadData(file, source, nullptr, {},
                                                      [done](const QString& e2) { done(e2.isEmpty(), e2); });
                             });
    }

    QStringList curlDownload(const QString& destination) const override {
        return {QStringLiteral("-H"), authorization(), QStringLiteral("-o"), destination,
                m_bigData.toString()};
    }
    // The name is ignored: curl always writes to curl.bin's data URL, sending the file as a PUT
    // body via -T.
    QStringList curlUpload(const QString& source, const QString&) const override {
        return {QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-H"), authorization(),
                QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"),
                QStringLiteral("-T"), source,
                m_curlData.toString()};
    }

    qint64 takeUpload(const QString& name) override {
        return takeFile(m_briefcasePath + QLatin1Char('/') + name);
    }

  private:
    // The token is sent as the connector built it, without a Bearer prefix.
    QString authorization() const { return QStringLiteral("Authorization: ") + m_token; }

    std::unique_ptr<FakeSugarSyncServer> m_server;
    std::unique_ptr<SugarSyncConnector> m_client;
    QUrl m_bigData, m_curlData, m_briefcase;
    QString m_briefcasePath;
    QString m_token;
};

} // namespace

std::unique_ptr<CloudBenchTarget> makeSugarSyncBenchTarget() {
    return std::make_unique<SugarSyncBenchTarget>();
}
