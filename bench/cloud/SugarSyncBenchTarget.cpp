#include "CloudBenchTarget.h"

#include "cloud/SugarSyncConnector.h"
#include "support/fakes/FakeSugarSyncServer.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

class SugarSyncBenchTarget : public CloudBenchTarget {
  public:
    QString name() const override { return QStringLiteral("sugarsync"); }

    bool startServer(const QString& bigFile) override {
        m_server = std::make_unique<FakeSugarSyncServer>();
        if (!m_server->start())
            return false;
        const QString target = m_server->briefcase() + QStringLiteral("/big.bin");
        if (::link(QFile::encodeName(bigFile).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(bigFile, target))
            return false;
        // Addresses are handed out on the server's thread.
        m_bigData = QUrl(m_server->fileUrl(QStringLiteral("big.bin")).toString() + QStringLiteral("/data"));
        m_curlData = QUrl(m_server->fileUrl(QStringLiteral("curl.bin")).toString() + QStringLiteral("/data"));
        m_briefcase = m_server->folderUrl(QString());
        return true;
    }
    void stopServer() override { m_server.reset(); }

    bool makeClient() override {
        m_client = m_server->makeConnector();
        QEventLoop loop;
        QString error = QStringLiteral("no answer");
        m_client->signIn(m_server->user, m_server->password, nullptr, [&](const QString& e) {
            error = e;
            loop.quit();
        });
        loop.exec();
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
    QStringList curlUpload(const QString& source, const QString&) const override {
        return {QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-H"), authorization(),
                QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"),
                QStringLiteral("-T"), source,
                m_curlData.toString()};
    }

    qint64 takeUpload(const QString& name) override {
        return takeFile(m_server->briefcase() + QLatin1Char('/') + name);
    }

  private:
    QString authorization() const { return QStringLiteral("Authorization: ") + m_token; }

    std::unique_ptr<FakeSugarSyncServer> m_server;
    std::unique_ptr<SugarSyncConnector> m_client;
    QUrl m_bigData, m_curlData, m_briefcase;
    QString m_token;
};

} // namespace

std::unique_ptr<CloudBenchTarget> makeSugarSyncBenchTarget() {
    return std::make_unique<SugarSyncBenchTarget>();
}
