#pragma once
#include "ftp/FtpCommand.h"
#include "ftp/FtpCredentials.h"
#include "ftp/FtpEntry.h"
#include "ftp/FtpFolderResolver.h"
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
#include <optional>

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
// into place on a worker once complete, never over a folder. Names from the server become
// local paths only through safe single names; a path outside `localRoot`, inside a kept-out
// folder, or refused by the target rule is skipped.
//
// Removal: files (and links, by their own path) get DELE, folders RMD; a folder the server
// refuses is emptied by a scan that lists it to its end, removes what it holds, descends
// only into folders the server places strictly below the selected one, and removes each
// folder once its listing found nothing left to descend into. A folder that still cannot
// be removed is left, with its parents.
//
// Both walks are loop-proof: links are never followed; a folder whose listing repeats an
// ancestor's, or that the server places where the run has already been, is not walked
// again; each walk stops at a depth and each run at a number of listings. A run that met
// any of these, or left anything undone, ends incomplete and says why.
class FtpTransferRun : public QObject, private FtpStreamDelegate {
    Q_OBJECT
  public:
    // Outcome texts; an empty text is success.
    static const QString StreamOpenError;  // "Stream open error"
    static const QString NetworkReadError; // "Network read error"
    static const QString FileWriteError;   // "File write error"
    static const QString InvalidUrl;       // "Invalid Url"
    static constexpr qint64 kReadLength = 32768;
    // Folder levels one walk goes below a selected folder.
    static constexpr int kMaxDepth = 32;
    // Listings one run makes in all, whatever the server's tree holds.
    static constexpr int kMaxListings = 5000;

    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;
    // Where a file named `name` by the server may land in `folder`: the path, or none.
    using TargetRule = std::function<std::optional<QString>(const QString& folder, const QString& name)>;

    struct Delays {
        double firstScan = 0.2;
        double betweenListings = 0.05;
        double betweenDeleteListings = 0.5;
    };

    struct FileOutcome {
        QUrl url;
        QString localPath; // downloads only
        QString status;
        QString reason; // why it failed, in words
    };

    // How a run ended.
    struct Summary {
        QString status;  // the outcome text of a failed scan listing, which ends the run
        int done = 0;    // downloads: files stored whole
        int total = 0;   // downloads: files the run set out to fetch
        QString problem; // the first thing that kept the run from doing everything, in words
        bool isComplete() const { return problem.isEmpty(); }
    };

    explicit FtpTransferRun(const FtpCredentials& credentials, QObject* parent = nullptr);
    ~FtpTransferRun() override;

    // Where delayed steps are scheduled; by default on fnd::RunLoop with this run as owner.
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    void setDelays(const Delays& delays) { m_delays = delays; }
    // The folder downloads land in, folders below it nothing may be written into, and the
    // rule a file's target must pass besides.
    void setLocalRoot(const QString& root, const QStringList& keptOut = {}, TargetRule rule = {});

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
    std::function<void(const Summary& summary)> onFinished;

    // Every removal the run sent, in order, with its answer (for logs and tests).
    struct Removal {
        QUrl url;
        bool ok = false;
    };
    const QList<Removal>& removals() const { return m_removals; }
    // Listings the run made.
    int listingCount() const { return m_listings; }

    // The local path for `segments` below `root`: each a safe single name (no "\" either),
    // the result inside `root`, outside every kept-out folder and at the root never one of
    // their names in another case; empty otherwise.
    static QString localPathFor(const QString& root, const QStringList& segments, const QStringList& keptOut);
    // Puts a complete download in place (may wait on the disk: run it on a worker). Never over
    // a folder or a link; the staged file is removed on failure. The reason, or empty.
    static QString placeDownload(const QString& staged, const QString& target);

  private:
    enum class Kind { Idle, Download, Remove };
    // A fresh run of `kind` over `items`: whatever ran before is stopped first.
    void begin(Kind kind, const QList<FtpTransferItem>& items);
    struct PendingFile {
        QUrl url;
        QString localPath;
        quint64 size = 0;
    };
    // A folder of a walk and what the loop checks need of its ancestors.
    struct ScanFolder {
        QUrl url;
        QString name;
        QStringList segments; // below the selected folder
        QList<QByteArray> ancestorListings;
        QList<QByteArray> ancestorPaths;
        QByteArray listing; // its first listing's fingerprint, once listed
        QByteArray path;    // where the server places it, once asked
        ScanFolder child(const QUrl& childUrl, const QString& name) const;
    };

    void later(double seconds, std::function<void()> fn);
    // Runs fn from the event loop, unless the run was cancelled or restarted meanwhile.
    void soon(std::function<void()> fn);
    void finish(const QString& status = {});
    void nextItem();
    // Keeps the first problem of the run.
    void note(const QString& problem);
    void noteUnreadableLines();
    // The end of a scan listing: false when it failed, which ends the run.
    bool listingEndedWell(const QString& status);
    // Where a server file may be written: `segments` below `base`, never over a folder, and
    // passing the target rule; empty (the reason noted) otherwise.
    QString fileTarget(const QString& base, const QStringList& segments);
    bool takeListing();
    // Asks where `folder` is, then runs `then` if it may be walked: not where the run has
    // been, not an ancestor, and (for removals) strictly below the selected folder.
    void resolveThen(const ScanFolder& folder, bool mustBeBelowSelected,
                     std::function<void(const QByteArray& path)> walk, std::function<void()> skip);
    static QByteArray fingerprint(const QList<FtpEntry>& entries);
    static QString quoted(const QString& name);

    // Downloads.
    void startFolderDownload(const FtpTransferItem& item);
    void listNextDownloadFolder();
    void continueScan();
    void downloadListingEnded(const QString& status);
    void queueListedEntries();
    void downloadNextFile();
    void startFile(const PendingFile& file, std::function<void()> then);
    void endFile(const QString& status, const QString& reason = {});
    void fileDone(const QString& status, const QString& reason);
    void streamHandleEvent(FtpStream& stream, StreamEvent event) override;

    // Removal.
    void removeNextSelected();
    void emptyNextFolder();
    void listTopOfStack();
    void dropTopOfStack();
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
    TargetRule m_rule;

    Kind m_kind = Kind::Idle;
    bool m_running = false;
    quint64 m_generation = 0;
    QList<FtpTransferItem> m_items;
    int m_count = 0;
    Summary m_summary;
    int m_listings = 0;
    QSet<QByteArray> m_walked; // where the server placed the folders walked

    FtpListingReader m_reader;
    FtpFolderResolver m_resolver;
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
    QList<ScanFolder> m_arrUndeletedFolder;
    int m_temp = 0;
    ScanFolder m_selectedFolder;
    QList<ScanFolder> m_arrScanningFiles;
    QSet<QUrl> m_unremovable;
    qsizetype m_listedFolder = 0; // the folder listed: its place on the stack
    qsizetype m_listedIndex = 0;
    bool m_pushed = false;
    std::unique_ptr<FtpCommand> m_command;
    QList<Removal> m_removals;
};

} // namespace ftp
