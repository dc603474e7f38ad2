#pragma once
#include "ftp/FtpCommand.h"
#include "ftp/FtpCredentials.h"
#include "ftp/FtpEntry.h"
#include "ftp/FtpListingReader.h"
#include "ftp/FtpReadStream.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

namespace ftp {

// One selected server entry: the listing entry and its address in the folder shown.
struct FtpTransferItem {
    FtpEntry entry;
    QUrl url;
};

// A download or removal run over a selection of server entries, on the event loop:
// one stream or command at a time, every outcome delivered through the hooks.
//
// Download: a file goes to `localRoot`/name; a folder is mirrored depth first (each
// folder listed to its end, local folders made as they are found, then its files fetched
// in scan order). Each file is written beside its target under a staging name and moved
// into place only once complete. Names from the server become local paths only through
// safe single names; a path outside `localRoot`, or inside a kept-out folder, is skipped.
//
// Removal: files (and links) get DELE, folders RMD; a folder the server refuses is emptied
// by a scan that lists it to its end, removes what it holds, descends only into real
// folders strictly below the selected one, and removes each folder once its listing found
// nothing left to descend into. A folder that still cannot be removed is left, with its parents.
class FtpTransferRun : public QObject, private FtpStreamDelegate {
    Q_OBJECT
  public:
    // Outcome texts; an empty text is success.
    static const QString StreamOpenError;  // "Stream open error"
    static const QString NetworkReadError; // "Network read error"
    static const QString FileWriteError;   // "File write error"
    static const QString InvalidUrl;       // "Invalid Url"
    static constexpr qint64 kReadLength = 32768;
    static constexpr int kMaxDepth = 32;

    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;

    struct Delays {
        double firstScan = 0.2;
        double betweenListings = 0.05;
        double betweenDeleteListings = 0.5;
    };

    struct FileOutcome {
        QUrl url;
        QString localPath; // downloads only
        QString status;
    };

    explicit FtpTransferRun(const FtpCredentials& credentials, QObject* parent = nullptr);
    ~FtpTransferRun() override;

    // Where delayed steps are scheduled; by default on fnd::RunLoop with this run as owner.
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    void setDelays(const Delays& delays) { m_delays = delays; }
    // The folder downloads land in, and folders below it nothing may be written into.
    void setLocalRoot(const QString& root, const QStringList& keptOut = {});

    void download(const QList<FtpTransferItem>& items);
    void remove(const QList<FtpTransferItem>& items);
    // Stops at once: the open stream is closed, a partial file removed, no hook is called.
    void cancel();
    bool isRunning() const { return m_running; }

    // A file starts: its server address and the size its listing gave (0: unknown).
    std::function<void(const QUrl& url, quint64 size)> onFileStarted;
    // Bytes of the current file written so far.
    std::function<void(qint64 written, quint64 size)> onProgress;
    std::function<void(const FileOutcome& outcome)> onFileFinished;
    // The run is over; `status` is empty unless a scan listing failed, which ends the run.
    std::function<void(const QString& status)> onFinished;

    // Every removal the run sent, in order, with its answer (for logs and tests).
    struct Removal {
        QUrl url;
        bool ok = false;
    };
    const QList<Removal>& removals() const { return m_removals; }
    // Server names the run left alone because they could not be a safe local name.
    const QStringList& skippedNames() const { return m_skipped; }

    // The local path for `segments` below `root`: each a safe single name (no "\" either),
    // the result inside `root` and outside every kept-out folder; empty otherwise.
    static QString localPathFor(const QString& root, const QStringList& segments, const QStringList& keptOut);

  private:
    enum class Kind { Idle, Download, Remove };
    struct PendingFile {
        QUrl url;
        QString localPath;
        quint64 size = 0;
    };
    struct ScanFolder {
        QUrl url;
        QStringList segments; // below the selected folder
    };

    void later(double seconds, std::function<void()> fn);
    void finish(const QString& status);
    void nextItem();

    // Downloads.
    void startFolderDownload(const FtpTransferItem& item);
    void listNextDownloadFolder();
    void collectDownloadEntries(const QList<FtpEntry>& entries);
    void downloadListingEnded(const QString& status);
    void downloadNextFile();
    void startFile(const PendingFile& file, std::function<void()> then);
    void endFile(const QString& status);
    void streamHandleEvent(FtpStream& stream, StreamEvent event) override;

    // Removal.
    void removeNextSelected();
    void emptyNextFolder();
    void listTopOfStack();
    void deleteListingEnded(const QString& status);
    void removeNextListed();
    void afterListedRemoved();
    void sendRemoval(const QUrl& url, std::function<void(bool ok)> then);
    bool isBelowSelected(const QUrl& url) const;

    FtpCredentials m_credentials;
    Scheduler m_schedule;
    Delays m_delays;
    QString m_root;
    QStringList m_keptOut;

    Kind m_kind = Kind::Idle;
    bool m_running = false;
    quint64 m_generation = 0;
    QList<FtpTransferItem> m_items;
    int m_count = 0;

    FtpListingReader m_reader;
    QList<FtpEntry> m_listed;

    // Download state.
    ScanFolder m_current;
    QList<ScanFolder> m_arrBackUpFolder;
    QList<PendingFile> m_arrScannigFolder;
    int m_cnt = 0;
    QString m_folderPath;
    std::unique_ptr<FtpReadStream> m_stream;
    QFile m_file;
    QString m_staged;
    PendingFile m_pending;
    qint64 m_written = 0;
    std::function<void()> m_afterFile;

    // Removal state.
    QList<QUrl> m_arrUndeletedFolder;
    int m_temp = 0;
    QUrl m_selectedFolder;
    QList<QUrl> m_arrScanningFiles;
    QUrl m_listedFolder;
    QSet<QUrl> m_unremovable;
    qsizetype m_listedIndex = 0;
    bool m_pushed = false;
    std::unique_ptr<FtpCommand> m_command;
    QList<Removal> m_removals;
    QStringList m_skipped;
};

} // namespace ftp
