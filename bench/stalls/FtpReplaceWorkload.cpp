// A large file downloaded from an FTP server (a local pyftpdlib) over a file of the same name
// in the library, through the download run the FTP browser starts: the new file replaces
// the old one once it is whole.
#include "StallFtp.h"
#include "StallWorkload.h"

#include "foundation/Paths.h"
#include "ftp/FtpTransferRun.h"
#include "ftp/NetworkManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Downloads a file over an existing local file of the same name. It succeeds only when no failure
// status was recorded and the target's size equals the server file's size, so a target left at its
// old 1024 bytes or cut short fails.
class FtpReplace : public StallWorkload {
  public:
    // The file is 8 MiB in quick mode and 1 GiB otherwise, reported through the shift by 20 as 8
    // or 1024 MB.
    explicit FtpReplace(bool quick) : m_bytes(quick ? qint64(8) << 20 : qint64(1) << 30) {}

    QString input() const override {
        return QStringLiteral("a file of %1 MB replacing one of the same name").arg(m_bytes >> 20);
    }
    bool prepare(const QString& scratch) override {
        m_scratch = scratch;
        // The target sits in Documents, the same folder given to the run as its local root below,
        // so the download lands on it.
        m_target = fnd::Paths::documents() + QStringLiteral("/download.bin");
        // The server is started before files are made in its root. The 1024-byte local file
        // ensures the download meets a name already taken. Any failure ends prepare.
        if (!m_server.start() ||
            !stalls::makeFile(m_server.root() + QStringLiteral("/download.bin"), m_bytes) ||
            !stalls::makeFile(m_target, 1024))
            return false;
        m_run = std::make_unique<ftp::FtpTransferRun>(ftp::FtpCredentials{
            QString::fromLatin1(PyFtpServer::userName), QString::fromLatin1(PyFtpServer::password)});
        m_run->setLocalRoot(fnd::Paths::documents());
        // Keeps the file's status; an empty status counts as success in succeeded().
        m_run->onFileFinished = [this](const ftp::FtpTransferRun::FileOutcome& outcome) {
            m_status = outcome.status;
        };
        // An incomplete summary overwrites the status with its problem, so a failure shows even
        // when no per-file status reported one.
        m_run->onFinished = [this](const ftp::FtpTransferRun::Summary& summary) {
            m_finished = true;
            if (!summary.isComplete())
                m_status = summary.problem;
        };
        return true;
    }
    void start() override {
        ftp::FtpEntry entry;
        // Describes the server file as a listing entry would: its name as text and as raw bytes,
        // its type, and its size.
        entry.kCFFTPResourceName = QStringLiteral("download.bin");
        entry.rawName = "download.bin";
        entry.kCFFTPResourceType = ftp::FtpEntryTypeFile;
        entry.kCFFTPResourceSize = quint64(m_bytes);
        // The folder URL comes from the server's host text with a trailing slash, and the entry's
        // URL is resolved against it.
        const QUrl folder =
            ftp::NetworkManager::sharedInstance().smartURLForString(m_server.hostText() + QLatin1Char('/'));
        m_run->download({{entry, ftp::NetworkManager::urlForEntry(folder, entry)}});
    }
    bool isDone() const override { return m_finished; }
    bool succeeded(QString* why) const override {
        // Reads the target's size at check time.
        const qint64 size = QFileInfo(m_target).size();
        if (m_status.isEmpty() && size == m_bytes)
            return true;
        *why =
            QStringLiteral("the download ended with \"%1\", the file holds %2 bytes").arg(m_status).arg(size);
        return false;
    }
    QString plainName() const override { return QStringLiteral("curl -o over the file"); }
    // Writes over a 1024-byte scratch file as well, so curl also replaces an existing file. It
    // returns -1 if that file cannot be made, and otherwise curl's seconds or -1.
    double plain() override {
        const QString target = m_scratch + QStringLiteral("/plain.bin");
        if (!stalls::makeFile(target, 1024))
            return -1;
        return stalls::curlFtp(m_server, QStringLiteral("download.bin"), {QStringLiteral("-o"), target});
    }

  private:
    qint64 m_bytes;
    PyFtpServer m_server{false};
    QString m_scratch;
    QString m_target;
    std::unique_ptr<ftp::FtpTransferRun> m_run;
    QString m_status;
    // Set only by onFinished and read by isDone().
    bool m_finished = false;
};

const StallWorkloadRegistration registration(QStringLiteral("ftp-replacing-download"),
                                             [](bool quick) { return std::make_unique<FtpReplace>(quick); });

} // namespace
