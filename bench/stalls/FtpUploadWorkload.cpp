// A large file uploaded to an FTP server (a local pyftpdlib) through the upload run the FTP
// upload browser starts when the user taps Done.
#include "StallFtp.h"
#include "StallWorkload.h"

#include "ftp/FtpUploadRun.h"
#include "ftp/NetworkManager.h"

#include <QFileInfo>

namespace {

// Uploads scratch/upload.bin to the server root. It succeeds only when no failure status was
// recorded and the file on the server has exactly m_bytes bytes.
class FtpUpload : public StallWorkload {
  public:
    // The file is 8 MiB in quick mode and 1 GiB otherwise.
    explicit FtpUpload(bool quick) : m_bytes(quick ? qint64(8) << 20 : qint64(1) << 30) {}

    QString input() const override { return QStringLiteral("a file of %1 MB").arg(m_bytes >> 20); }
    bool prepare(const QString& scratch) override {
        m_source = scratch + QStringLiteral("/upload.bin");
        // The server is started first; if it or the source file fails, prepare fails.
        if (!m_server.start() || !stalls::makeFile(m_source, m_bytes))
            return false;
        m_run = std::make_unique<ftp::FtpUploadRun>(ftp::FtpCredentials{
            QString::fromLatin1(PyFtpServer::userName), QString::fromLatin1(PyFtpServer::password)});
        // Only the status is kept, and a later file's call overwrites an earlier one. An empty
        // status counts as success.
        m_run->onFileFinished = [this](int, const QString& status, const QString&) { m_status = status; };
        m_run->onFinished = [this] { m_finished = true; };
        return true;
    }
    void start() override {
        // Starts a run of one source path into the server's root folder, whose URL is built from
        // the host text with a trailing slash.
        m_run->start({m_source}, ftp::NetworkManager::sharedInstance().smartURLForString(m_server.hostText() +
                                                                                         QLatin1Char('/')));
    }
    bool isDone() const override { return m_finished; }
    bool succeeded(QString* why) const override {
        // Checks the server's root folder directly on disk, since the server runs locally.
        const qint64 arrived = QFileInfo(m_server.root() + QStringLiteral("/upload.bin")).size();
        if (m_status.isEmpty() && arrived == m_bytes)
            return true;
        *why = QStringLiteral("the upload ended with \"%1\", %2 bytes arrived").arg(m_status).arg(arrived);
        return false;
    }
    QString plainName() const override { return QStringLiteral("curl -T"); }
    double plain() override {
        // The plain upload goes to plain.bin, beside upload.bin, not over it.
        return stalls::curlFtp(m_server, QStringLiteral("plain.bin"), {QStringLiteral("-T"), m_source});
    }

  private:
    qint64 m_bytes;
    PyFtpServer m_server{false};
    QString m_source;
    std::unique_ptr<ftp::FtpUploadRun> m_run;
    QString m_status;
    bool m_finished = false;
};

const StallWorkloadRegistration registration(QStringLiteral("ftp-upload"),
                                             [](bool quick) { return std::make_unique<FtpUpload>(quick); });

} // namespace
