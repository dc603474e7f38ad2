/*
 * Runs one download or removal of selected FTP items at a time, and continues each step through
 * the event loop. A file downloads into a staged file, which then replaces its target on a worker
 * thread. A folder is scanned depth-first from a stack of ScanFolders, and the files gathered are
 * downloaded once the stack is empty. Removal sends one command per selected item, then empties
 * each refused folder by listing it, removing its entries and descending into subfolders that
 * refuse. Loops are caught by resolved server paths and listing fingerprints, listings are capped
 * per run, and m_generation voids callbacks left from a cancelled run.
 */
#include "ftp/FtpTransferRun.h"

#include "foundation/FileOps.h"
#include "foundation/RunLoop.h"
#include "ftp/NetworkManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent>
#include <QtGlobal>
#include <utility>

using fnd::FileOps;

namespace ftp {

// Status strings passed to fileDone and finish; an empty status means the file or run ended well.
const QString FtpTransferRun::StreamOpenError = QStringLiteral("Stream open error");
const QString FtpTransferRun::NetworkReadError = QStringLiteral("Network read error");
const QString FtpTransferRun::FileWriteError = QStringLiteral("File write error");
const QString FtpTransferRun::InvalidUrl = QStringLiteral("Invalid Url");

namespace {

// The address of `entry` as a file (links and other non-folders are removed as files).
QUrl fileAddress(const QUrl& folder, FtpEntry entry) {
    // The copy's type is forced to file, so urlForEntry addresses the entry as a file whatever the
    // listing called it.
    entry.kCFFTPResourceType = FtpEntryTypeFile;
    return NetworkManager::urlForEntry(folder, entry);
}

// The folder an item lies in, for a file's address ("/a/b") and a folder's ("/a/b/") alike.
QUrl parentOf(const QUrl& url) {
    QString path = url.path(QUrl::FullyEncoded);
    // Trailing slashes are cut first so a folder's address gives its parent rather than itself:
    // "/a/b/" becomes "/a/b", and the cut below keeps "/a/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrl folder = url;
    // Keeps everything through the last slash; "/x" gives "/", and "/" stays "/" because the loop
    // leaves a lone slash.
    folder.setPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1), QUrl::StrictMode);
    return folder;
}

bool isFolderEntry(const FtpEntry& entry) {
    return entry.kCFFTPResourceType == FtpEntryTypeFolder;
}

// Whether the server path `path` lies strictly below `base`.
bool isStrictlyBelow(const QByteArray& base, const QByteArray& path) {
    // The added slash stops a sibling that shares the prefix from counting: with base "/a", "/a/b"
    // is below but "/ab" is not, and the size check rejects "/a/" itself.
    const QByteArray prefix = base.endsWith('/') ? base : base + '/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

FtpTransferRun::ScanFolder FtpTransferRun::ScanFolder::child(const QUrl& childUrl,
                                                             const QString& childName) const {
    // The child records this folder's listing fingerprint and server path among its ancestors, so
    // a child that lists or resolves like any ancestor is taken for a loop. Its own listing and
    // path are not set here.
    ScanFolder folder;
    folder.url = childUrl;
    folder.name = childName;
    folder.segments = segments + QStringList{childName};
    folder.ancestorListings = ancestorListings + QList<QByteArray>{listing};
    folder.ancestorPaths = ancestorPaths + QList<QByteArray>{path};
    return folder;
}

FtpTransferRun::FtpTransferRun(const FtpCredentials& credentials, QObject* parent)
    : QObject(parent), m_credentials(credentials), m_resolver(credentials) {
    // Every delayed step goes through m_schedule, which here uses a run-loop timer owned by this
    // object.
    m_schedule = [this](double seconds, std::function<void()> fn) {
        fnd::RunLoop::after(this, seconds, std::move(fn));
    };
    // One listing at a time, read to its end by the run that started it.
    m_reader.addListEntries = [this](const QList<FtpEntry>& entries) { m_listed += entries; };
    m_reader.receiveDidStopWithStatus = [this](const QString& status) {
        if (m_kind == Kind::Download)
            downloadListingEnded(status);
        else if (m_kind == Kind::Remove)
            deleteListingEnded(status);
    };
}

FtpTransferRun::~FtpTransferRun() {
    // cancel sets m_kind to Idle before it stops the reader, so a stop report reaching the
    // callback does nothing; the callbacks are cleared afterwards.
    cancel();
    m_reader.addListEntries = nullptr;
    m_reader.receiveDidStopWithStatus = nullptr;
}

// When a rule is set, fileTarget accepts a file only if the rule gives back the very path computed
// for it.
void FtpTransferRun::setLocalRoot(const QString& root, const QStringList& keptOut, TargetRule rule) {
    m_root = root;
    m_keptOut = keptOut;
    m_rule = std::move(rule);
}

// Builds root/segment/... one segment at a time and returns empty on any refusal: a name with a
// backslash, a segment childPath rejects, a result not strictly inside root, or a clash with a
// kept-out folder.
QString FtpTransferRun::localPathFor(const QString& root, const QStringList& segments,
                                     const QStringList& keptOut) {
    if (root.isEmpty() || segments.isEmpty())
        return {};
    QString path = root;
    for (const QString& segment : segments) {
        if (segment.contains(QLatin1Char('\\')))
            return {};
        const auto child = FileOps::childPath(path, segment);
        if (!child)
            return {};
        path = *child;
    }
    // Checked on the whole result as well: it must lie strictly inside root and must not be root
    // itself.
    if (!FileOps::isStrictlyInside(root, path))
        return {};
    for (const QString& out : keptOut) {
        // A path anywhere inside a kept-out folder is refused, and so is a first segment that
        // matches, ignoring case, the name of a kept-out folder lying directly in root.
        if (FileOps::isInside(out, path))
            return {};
        // "recents" at the root would read as "Recents".
        if (FileOps::canonical(FileOps::deletingLastPathComponent(out)) == FileOps::canonical(root) &&
            FileOps::lastPathComponent(out).compare(segments.first(), Qt::CaseInsensitive) == 0)
            return {};
    }
    return path;
}

// Returns the local path for a downloaded file, or empty after noting why. An existing folder at
// that path is never replaced.
QString FtpTransferRun::fileTarget(const QString& base, const QStringList& segments) {
    const QString& name = segments.last();
    const QString local = localPathFor(base, segments, m_keptOut);
    if (!local.isEmpty() && FileOps::isDirectory(local)) {
        note(QStringLiteral("A folder named %1 is in the library; it was not replaced.").arg(quoted(name)));
        return {};
    }
    // The rule receives the parent folder and the name. Any answer that differs from the path
    // computed here counts as a refusal, and the file is not saved elsewhere.
    if (local.isEmpty() || (m_rule && m_rule(FileOps::deletingLastPathComponent(local), name) != local)) {
        note(QStringLiteral("%1 cannot be saved in the library under that name.").arg(quoted(name)));
        return {};
    }
    return local;
}

// Runs on a worker thread, so it uses only its arguments and static helpers. It returns empty on
// success or else the problem, and it removes the staged file whenever that file is not put in
// place.
QString FtpTransferRun::placeDownload(const QString& staged, const QString& target) {
    // Checked again at placing time, since a folder may have appeared at the target after
    // fileTarget looked.
    if (FileOps::isDirectory(target)) {
        QFile::remove(staged);
        return QStringLiteral("A folder named %1 is in the library; it was not replaced.")
            .arg(quoted(FileOps::lastPathComponent(target)));
    }
    QString error;
    if (!FileOps::replaceSafely(staged, target, &error)) {
        QFile::remove(staged);
        return QStringLiteral("The file could not be put in place: %1").arg(error);
    }
    return {};
}

QString FtpTransferRun::quoted(const QString& name) {
    return QStringLiteral("\u201c%1\u201d").arg(name);
}

// Hashes each entry's raw name, type, size, modification time and link target in listing order, so
// two listings match only when these agree entry by entry. An unknown size hashes as -1, because
// quint64(-1) becomes -1 as qint64.
QByteArray FtpTransferRun::fingerprint(const QList<FtpEntry>& entries) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const FtpEntry& entry : entries) {
        hash.addData(entry.rawName);
        hash.addData(QByteArray::number(entry.kCFFTPResourceType) + '\0' +
                     QByteArray::number(qint64(entry.kCFFTPResourceSize.value_or(quint64(-1)))) + '\0' +
                     QByteArray::number(entry.kCFFTPResourceModDate.toMSecsSinceEpoch()) + '\0' +
                     entry.linkTarget + '\n');
    }
    return hash.result();
}

void FtpTransferRun::later(double seconds, std::function<void()> fn) {
    // A delayed step runs only if no cancel or new run came in meanwhile (same generation) and the
    // run is still going.
    const quint64 generation = m_generation;
    m_schedule(seconds, [this, generation, fn = std::move(fn)] {
        if (generation == m_generation && m_running)
            fn();
    });
}

void FtpTransferRun::soon(std::function<void()> fn) {
    // Queued to the event loop, so fn runs after the current call has returned. Unlike later, this
    // checks only the generation and not m_running.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, fn = std::move(fn)] {
            if (generation == m_generation)
                fn();
        },
        Qt::QueuedConnection);
}

void FtpTransferRun::cancel() {
    // Raising the generation first voids every pending later, soon and placing callback of this
    // run.
    ++m_generation;
    m_running = false;
    m_kind = Kind::Idle;
    m_resolver.cancel();
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Stopped"));
    // The stream is destroyed outright; destruction stops it, and no event comes after that.
    m_stream.reset();
    if (m_file.isOpen())
        m_file.close();
    if (!m_staged.isEmpty()) {
        QFile::remove(m_staged);
        m_staged.clear();
    }
    // The command's finished callback is cleared before the command is handed to deleteLater, so
    // it can no longer call into this run.
    if (m_command) {
        m_command->onFinished = nullptr;
        m_command.release()->deleteLater();
    }
}

void FtpTransferRun::finish(const QString& status) {
    if (!m_running)
        return;
    // The summary is copied before cancel, which stops the run but leaves m_summary alone.
    // onFinished is called after the run is idle, so it may start a new one, and a second finish
    // returns early because m_running is false.
    Summary summary = m_summary;
    summary.status = status;
    cancel();
    if (onFinished)
        onFinished(summary);
}

void FtpTransferRun::note(const QString& problem) {
    // Every problem is logged, but only the first becomes the summary's problem.
    qInfo("ftp: %s", qPrintable(problem));
    if (m_summary.problem.isEmpty())
        m_summary.problem = problem;
}

void FtpTransferRun::noteUnreadableLines() {
    const int count = m_reader.unreadableLineCount();
    if (count == 1)
        note(QStringLiteral("A line of a server listing could not be read."));
    else if (count > 1)
        note(QStringLiteral("%1 lines of a server listing could not be read.").arg(count));
}

bool FtpTransferRun::takeListing() {
    // The count covers every listing of the run, across all folders and all selected items, and
    // begin resets it.
    if (m_listings >= kMaxListings) {
        note(QStringLiteral("The folders on the server needed more than %1 listings.").arg(kMaxListings));
        return false;
    }
    ++m_listings;
    return true;
}

void FtpTransferRun::resolveThen(const ScanFolder& folder, bool mustBeBelowSelected,
                                 std::function<void(const QByteArray& path)> walk,
                                 std::function<void()> skip) {
    // A folder whose server path is already known is being listed again, so it is walked at once.
    // Otherwise the resolver's answer decides: the folder is walked only if its path is known, was
    // not walked earlier in this run, is not an ancestor's, and, when required, lies strictly
    // below the selected folder. In every other case skip runs after a note.
    if (!folder.path.isEmpty()) {
        walk(folder.path); // listed again: already checked
        return;
    }
    m_resolver.resolve(folder.url, [this, folder, mustBeBelowSelected, walk = std::move(walk),
                                    skip = std::move(skip)](const std::optional<QByteArray>& path) {
        // An answer that arrives after the run stopped is dropped.
        if (!m_running)
            return;
        // A download walks on without it (the listing check still catches a loop); a
        // removal never works where it cannot tell where it is.
        const QByteArray where = path                       ? *path
                                 : m_kind == Kind::Download ? folder.url.toEncoded()
                                                            : QByteArray();
        if (where.isEmpty()) {
            note(QStringLiteral("The folder %1 could not be opened on the server.").arg(quoted(folder.name)));
        } else if (m_walked.contains(where) || folder.ancestorPaths.contains(where)) {
            note(QStringLiteral("The folder %1 leads back to a folder already walked.")
                     .arg(quoted(folder.name)));
        } else if (mustBeBelowSelected && !isStrictlyBelow(m_selectedFolder.path, where)) {
            note(QStringLiteral(
                     "The folder %1 lies outside the selected folder on the server and was left alone.")
                     .arg(quoted(folder.name)));
        } else {
            // Recorded before walking, so reaching the same path again later counts as a loop.
            m_walked.insert(where);
            walk(where);
            return;
        }
        skip();
    });
}

void FtpTransferRun::nextItem() {
    // Downloads take the selected items in order from here. Removal has its own path through
    // removeNextSelected and never goes past the kind check below.
    if (!m_running)
        return;
    if (m_count >= m_items.size()) {
        finish();
        return;
    }
    const FtpTransferItem item = m_items[m_count++];
    if (m_kind != Kind::Download)
        return;
    if (!item.entry.isFile()) {
        startFolderDownload(item);
        return;
    }
    // A file item counts toward the total even if its name is refused, and it is saved directly in
    // the root under its own name.
    ++m_summary.total;
    const QString local = fileTarget(m_root, {item.entry.kCFFTPResourceName});
    if (local.isEmpty()) {
        // A refused name moves on through the event loop rather than by a direct call, so a long
        // run of refusals does not nest calls.
        soon([this] { nextItem(); });
        return;
    }
    // A missing size is passed as 0; it only feeds the progress report.
    startFile({item.url, local, item.entry.kCFFTPResourceSize.value_or(0)}, [this] { nextItem(); });
}

// --- Downloads ---

void FtpTransferRun::begin(Kind kind, const QList<FtpTransferItem>& items) {
    // Any earlier run is cancelled first, so its queued steps die with the old generation. The
    // summary, listing count and walked paths then restart for this run.
    cancel();
    m_kind = kind;
    m_running = true;
    m_items = items;
    m_count = 0;
    m_summary = {};
    m_listings = 0;
    m_walked.clear();
}

void FtpTransferRun::download(const QList<FtpTransferItem>& items) {
    begin(Kind::Download, items);
    soon([this] { nextItem(); });
}

void FtpTransferRun::startFolderDownload(const FtpTransferItem& item) {
    // Scan state is reset for each selected folder.
    m_arrBackUpFolder.clear();
    m_arrScannigFolder.clear();
    m_cnt = 0;
    const QString& name = item.entry.kCFFTPResourceName;
    m_folderPath = localPathFor(m_root, {name}, m_keptOut);
    // The path is computed again after mkpath, because a link planted at that name could place the
    // created folder somewhere refused.
    if (m_folderPath.isEmpty() || item.url.isEmpty() || !QDir().mkpath(m_folderPath) ||
        localPathFor(m_root, {name}, m_keptOut).isEmpty()) {
        note(QStringLiteral("%1 cannot be made a folder in the library.").arg(quoted(name)));
        soon([this] { nextItem(); });
        return;
    }
    // The selected folder goes on the stack with no segments, so its own files land directly
    // inside m_folderPath.
    ScanFolder selected;
    selected.url = item.url;
    selected.name = name;
    m_arrBackUpFolder.append(selected);
    later(m_delays.firstScan, [this] { listNextDownloadFolder(); });
}

void FtpTransferRun::continueScan() {
    // While folders remain on the stack, the next one is listed after a pause. Once the stack is
    // empty, the files gathered by the whole scan download one by one from the first.
    if (!m_arrBackUpFolder.isEmpty()) {
        later(m_delays.betweenListings, [this] { listNextDownloadFolder(); });
        return;
    }
    m_cnt = 0;
    soon([this] { downloadNextFile(); });
}

void FtpTransferRun::listNextDownloadFolder() {
    // takeLast gives depth-first order: the last folder pushed is listed first.
    m_current = m_arrBackUpFolder.takeLast();
    // When the listing cap is reached, the remaining folders are dropped, but the files already
    // gathered still download.
    if (!takeListing()) {
        m_arrBackUpFolder.clear();
        continueScan();
        return;
    }
    resolveThen(
        m_current, false,
        [this](const QByteArray& path) {
            m_current.path = path;
            // Made once it is walked; made through a link planted locally meanwhile, it takes nothing.
            const QString local = localPathFor(m_folderPath, m_current.segments, m_keptOut);
            // The selected folder has no segments and was already made in startFolderDownload.
            if (!m_current.segments.isEmpty() &&
                (local.isEmpty() || !QDir().mkpath(local) ||
                 localPathFor(m_folderPath, m_current.segments, m_keptOut).isEmpty())) {
                note(
                    QStringLiteral("%1 cannot be made a folder in the library.").arg(quoted(m_current.name)));
                continueScan();
                return;
            }
            // Cleared before the listing starts, since addListEntries only appends.
            m_listed.clear();
            m_reader.startReceive(m_current.url, m_credentials);
        },
        [this] { continueScan(); });
}

bool FtpTransferRun::listingEndedWell(const QString& status) {
    // A scan listing that fails ends the run there.
    if (!status.isEmpty()) {
        note(m_reader.failureReason());
        finish(status);
        return false;
    }
    noteUnreadableLines();
    return true;
}

void FtpTransferRun::downloadListingEnded(const QString& status) {
    if (!listingEndedWell(status))
        return;
    // Compared only with ancestors' listings. Two sibling folders with identical contents are both
    // kept, but a folder that lists exactly like a folder above it is treated as a loop.
    const QByteArray listing = fingerprint(m_listed);
    if (m_current.ancestorListings.contains(listing)) {
        note(QStringLiteral("The folder %1 leads back to a folder already walked.")
                 .arg(quoted(m_current.name)));
        // Nothing of it was kept: the folder made for it goes again.
        if (!m_current.segments.isEmpty())
            QDir().rmdir(localPathFor(m_folderPath, m_current.segments, m_keptOut));
    } else {
        // Kept so that this folder's children can compare their own listings against it.
        m_current.listing = listing;
        queueListedEntries();
    }
    continueScan();
}

void FtpTransferRun::queueListedEntries() {
    for (const FtpEntry& entry : std::as_const(m_listed)) {
        const QString& name = entry.kCFFTPResourceName;
        // Skips every name starting with a dot, which includes "." and "..".
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QStringList segments = m_current.segments + QStringList{name};
        const QUrl url = NetworkManager::urlForEntry(m_current.url, entry);
        if (entry.isFile()) {
            // Counted toward the total even when no target or address can be made for the file.
            ++m_summary.total;
            if (const QString local = fileTarget(m_folderPath, segments); !local.isEmpty() && !url.isEmpty())
                m_arrScannigFolder.append({url, local, entry.kCFFTPResourceSize.value_or(0)});
            continue;
        }
        const QString local = localPathFor(m_folderPath, segments, m_keptOut);
        if (isFolderEntry(entry)) {
            if (local.isEmpty() || url.isEmpty())
                note(QStringLiteral("%1 cannot be made a folder in the library.").arg(quoted(name)));
            else if (segments.size() > kMaxDepth)
                note(QStringLiteral("The folders on the server nest deeper than %1 levels.").arg(kMaxDepth));
            else
                m_arrBackUpFolder.append(m_current.child(url, name));
        }
        // Links are not followed: they may lead out of the folder or round in a loop.
    }
    m_listed.clear();
}

void FtpTransferRun::downloadNextFile() {
    // Each file is started only after the previous one ends, because fileDone queues this call
    // again. Once every file is done, the list is cleared and the next selected item follows.
    if (m_cnt >= m_arrScannigFolder.size()) {
        m_arrScannigFolder.clear();
        nextItem();
        return;
    }
    startFile(m_arrScannigFolder[m_cnt++], [this] { downloadNextFile(); });
}

// Writes into a fresh staging file in the target's folder, so a partial download never touches the
// target; stream events then arrive in streamHandleEvent. onFileStarted fires even for an address
// that fails at once.
void FtpTransferRun::startFile(const PendingFile& file, std::function<void()> then) {
    m_pending = file;
    m_afterFile = std::move(then);
    m_written = 0;
    if (onFileStarted)
        onFileStarted(file.url, file.size);
    if (file.url.isEmpty()) {
        qInfo("ftp: Invalid Url");
        endFile(InvalidUrl, QStringLiteral("The server address is not valid."));
        return;
    }
    m_staged = FileOps::stagingPath(FileOps::deletingLastPathComponent(file.localPath));
    m_file.setFileName(m_staged);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        endFile(FileWriteError,
                QStringLiteral("The file could not be written: %1").arg(m_file.errorString()));
        return;
    }
    m_stream = std::make_unique<FtpReadStream>(file.url);
    m_stream->setCredentials(m_credentials);
    m_stream->setDelegate(this);
    // A failed open sends no events, so the file is ended here; endFile closes the staging file
    // and removes it.
    if (!m_stream->open()) {
        qInfo("ftp: Invalid Url");
        endFile(InvalidUrl, QStringLiteral("The server address is not valid."));
    }
}

void FtpTransferRun::streamHandleEvent(FtpStream&, StreamEvent event) {
    // OpenCompleted and CanAcceptBytes need nothing here, so they fall to the default case.
    switch (event) {
    case StreamEvent::HasBytesAvailable: {
        char buffer[kReadLength];
        const qint64 n = m_stream->read(buffer, kReadLength);
        // A read stream that fails after bytes arrived reports -1 here rather than ErrorOccurred.
        if (n < 0) {
            endFile(NetworkReadError, m_stream->streamError().reason());
            return;
        }
        // Written whole before the next read; a short write is retried from where it stopped.
        qint64 done = 0;
        while (done < n) {
            const qint64 w = m_file.write(buffer + done, n - done);
            if (w <= 0) {
                endFile(FileWriteError,
                        QStringLiteral("The file could not be written: %1").arg(m_file.errorString()));
                return;
            }
            done += w;
        }
        // Every byte read has been written by now, so m_written counts the bytes read.
        m_written += n;
        if (onProgress)
            onProgress(m_written, m_pending.size);
        break;
    }
    case StreamEvent::EndEncountered:
        // An empty status marks the file as done well.
        endFile(QString());
        break;
    case StreamEvent::ErrorOccurred:
        endFile(StreamOpenError, m_stream->streamError().reason());
        break;
    default:
        break;
    }
}

void FtpTransferRun::endFile(const QString& status, const QString& reason) {
    // The stream is detached and closed before anything else, so no further event can come in. It
    // is handed to deleteLater because endFile may be running inside the stream's own event call.
    if (m_stream) {
        m_stream->setDelegate(nullptr);
        m_stream->close();
        m_stream.release()->deleteLater();
    }
    bool written = true;
    if (m_file.isOpen()) {
        // A failed flush counts as a write failure even when the transfer itself ended well.
        written = m_file.flush();
        m_file.close();
    }
    const QString staged = std::exchange(m_staged, QString());
    if (!status.isEmpty() || !written) {
        // A failed file never takes the old one's place.
        if (!staged.isEmpty())
            QFile::remove(staged);
        // An empty status paired with a failed flush becomes FileWriteError with a generic reason.
        fileDone(status.isEmpty() ? FileWriteError : status,
                 status.isEmpty() ? QStringLiteral("The file could not be written.") : reason);
        return;
    }
    // The whole file takes the old one's place on a worker: flushing it may wait on the disk.
    auto* placing = new QFutureWatcher<QString>(this);
    // The placing result is dropped if a cancel or a new run came meanwhile; the watcher is
    // parented to this object.
    connect(placing, &QFutureWatcherBase::finished, this, [this, placing, generation = m_generation] {
        const QString problem = placing->result();
        placing->deleteLater();
        if (generation == m_generation)
            fileDone(problem.isEmpty() ? QString() : FileWriteError, problem);
    });
    // The staged path and target are passed by value to the static placeDownload, so the worker
    // shares no state with this object.
    placing->setFuture(QtConcurrent::run(&FtpTransferRun::placeDownload, staged, m_pending.localPath));
}

// A success adds to the done count; a failure is noted under the file's name.
void FtpTransferRun::fileDone(const QString& status, const QString& reason) {
    if (status.isEmpty()) {
        ++m_summary.done;
    } else {
        qInfo("ftp: download ended: %s", qPrintable(status));
        note(QStringLiteral("%1: %2").arg(quoted(FileOps::lastPathComponent(m_pending.localPath)), reason));
    }
    if (onFileFinished)
        onFileFinished({m_pending.url, m_pending.localPath, status, reason});
    // onFileFinished may have stopped the run, so the continuation is queued only if the run is
    // still going. Taking m_afterFile with exchange makes it run at most once.
    if (!m_running)
        return;
    if (auto then = std::exchange(m_afterFile, nullptr))
        soon(std::move(then));
}

// --- Removal ---

void FtpTransferRun::remove(const QList<FtpTransferItem>& items) {
    begin(Kind::Remove, items);
    // State used only by removal; m_temp indexes the refused folders as they are emptied.
    m_arrUndeletedFolder.clear();
    m_arrScanningFiles.clear();
    m_unremovable.clear();
    m_removals.clear();
    m_temp = 0;
    soon([this] { removeNextSelected(); });
}

void FtpTransferRun::sendRemoval(const QUrl& url, std::function<void(bool ok)> then) {
    // Only one command runs at a time: an earlier one is detached and handed to deleteLater.
    if (m_command) {
        m_command->onFinished = nullptr;
        m_command.release()->deleteLater();
    }
    // Each answer is recorded in m_removals with its address, even for an empty address or a start
    // that failed.
    const auto answer = [this, url, then = std::move(then)](bool ok) {
        // Continued from the event loop: the command is not destroyed inside its own call.
        soon([this, url, ok, then] {
            m_removals.append({url, ok});
            then(ok);
        });
    };
    if (url.isEmpty()) {
        answer(false);
        return;
    }
    m_command = FtpCommand::removeItem(url, m_credentials);
    m_command->onFinished = answer;
    if (!m_command->start())
        answer(false);
}

// First pass: each selected item gets one removal attempt. A folder the server refuses is kept for
// emptying later, a refused file or link is only noted, and once every item has been tried the
// refused folders are emptied one by one.
void FtpTransferRun::removeNextSelected() {
    if (m_count >= m_items.size()) {
        emptyNextFolder();
        return;
    }
    const FtpTransferItem item = m_items[m_count++];
    const QString name = item.entry.kCFFTPResourceName;
    if (isFolderEntry(item.entry)) {
        sendRemoval(item.url, [this, url = item.url, name](bool ok) {
            if (!ok) {
                ScanFolder folder;
                folder.url = url;
                folder.name = name;
                m_arrUndeletedFolder.append(folder);
            }
            removeNextSelected();
        });
        return;
    }
    // A link (or a file) is removed itself, by its own path, never what it points at.
    sendRemoval(fileAddress(parentOf(item.url), item.entry), [this, name](bool ok) {
        if (!ok)
            note(QStringLiteral("The server refused to remove %1.").arg(quoted(name)));
        removeNextSelected();
    });
}

// Each refused folder becomes the only item of the scan stack, where it stays at the bottom while
// its subfolders are pushed above it. When none remain, the run finishes.
void FtpTransferRun::emptyNextFolder() {
    if (m_temp >= m_arrUndeletedFolder.size()) {
        finish();
        return;
    }
    m_selectedFolder = m_arrUndeletedFolder[m_temp++];
    m_arrScanningFiles = {m_selectedFolder};
    listTopOfStack();
}

// True for any address on the same host and port whose path begins with the selected folder's
// path, including the selected folder itself. With base "/a/", "/a/b" counts but "/ab" does not.
bool FtpTransferRun::isBelowSelected(const QUrl& url) const {
    const QString base = m_selectedFolder.url.path(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyEncoded);
    return url.host() == m_selectedFolder.url.host() && url.port() == m_selectedFolder.url.port() &&
           base.endsWith(QLatin1Char('/')) && path.startsWith(base);
}

void FtpTransferRun::listTopOfStack() {
    // A stack top outside the selected folder ends the whole removal run.
    if (!isBelowSelected(m_arrScanningFiles.last().url)) {
        finish(InvalidUrl);
        return;
    }
    if (!takeListing()) {
        finish();
        return;
    }
    // Only the bottom of the stack is the selected folder. It is resolved without the below check,
    // and its path becomes the base that every deeper folder is checked against.
    const bool selected = m_arrScanningFiles.size() == 1;
    resolveThen(
        m_arrScanningFiles.last(), !selected,
        [this, selected](const QByteArray& path) {
            m_arrScanningFiles.last().path = path;
            if (selected)
                m_selectedFolder.path = path;
            m_listed.clear();
            // The index is recorded because folders pushed during this listing's removals change
            // which item is last.
            m_listedFolder = m_arrScanningFiles.size() - 1;
            m_reader.startReceive(m_arrScanningFiles.last().url, m_credentials);
        },
        [this] {
            // A folder that cannot be walked is marked unremovable, so its parent's next listing
            // does not push it again.
            m_unremovable.insert(m_arrScanningFiles.last().url);
            dropTopOfStack();
        });
}

void FtpTransferRun::dropTopOfStack() {
    // After the top is dropped, the folder below it is listed again, and resolveThen reuses its
    // known path.
    m_arrScanningFiles.removeLast();
    if (m_arrScanningFiles.isEmpty())
        emptyNextFolder();
    else
        later(m_delays.betweenDeleteListings, [this] { listTopOfStack(); });
}

void FtpTransferRun::deleteListingEnded(const QString& status) {
    if (!listingEndedWell(status))
        return;
    ScanFolder& listed = m_arrScanningFiles[m_listedFolder];
    // The fingerprint is checked only on a folder's first listing. Listed again after its children
    // were handled, the folder shows fewer entries and must not be compared again.
    if (listed.listing.isEmpty()) {
        const QByteArray listing = fingerprint(m_listed);
        if (listed.ancestorListings.contains(listing)) {
            note(QStringLiteral("The folder %1 leads back to a folder already walked.")
                     .arg(quoted(listed.name)));
            m_unremovable.insert(listed.url);
            dropTopOfStack();
            return;
        }
        listed.listing = listing;
    }
    // Decided once the listing has ended: every entry is known.
    m_listedIndex = 0;
    m_pushed = false;
    soon([this] { removeNextListed(); });
}

void FtpTransferRun::removeNextListed() {
    // Folders found here are pushed meanwhile: entries are addressed in the folder listed.
    const ScanFolder listed = m_arrScanningFiles[m_listedFolder];
    while (m_listedIndex < m_listed.size()) {
        const FtpEntry entry = m_listed[m_listedIndex++];
        const QString& name = entry.kCFFTPResourceName;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // A folder is first removed outright. Only if the server refuses is it pushed for its own
        // scan, unless it would nest too deep.
        if (isFolderEntry(entry)) {
            const QUrl url = NetworkManager::urlForEntry(listed.url, entry);
            // Folders that already resisted their own scan are not scanned again.
            if (url.isEmpty() || !isBelowSelected(url) || url == listed.url || m_unremovable.contains(url))
                continue;
            sendRemoval(url, [this, url, name, listed](bool ok) {
                if (ok) {
                    removeNextListed();
                    return;
                }
                // The child would sit one level below the folder listed, hence the added one.
                if (listed.segments.size() + 1 > kMaxDepth) {
                    note(QStringLiteral("The folders on the server nest deeper than %1 levels.")
                             .arg(kMaxDepth));
                    m_unremovable.insert(url);
                } else {
                    m_arrScanningFiles.append(listed.child(url, name));
                    m_pushed = true;
                }
                removeNextListed();
            });
            return;
        }
        // Files, links and other non-folders are removed by their file address in the folder
        // listed.
        const QUrl url = fileAddress(listed.url, entry);
        if (url.isEmpty() || !isBelowSelected(url))
            continue;
        sendRemoval(url, [this, name](bool ok) {
            if (!ok)
                note(QStringLiteral("The server refused to remove %1.").arg(quoted(name)));
            removeNextListed();
        });
        return;
    }
    afterListedRemoved();
}

// When subfolders were pushed, the last one is listed next. The folder listed stays below it on
// the stack and is listed again after its pushed children have been handled.
void FtpTransferRun::afterListedRemoved() {
    if (m_pushed) {
        later(m_delays.betweenDeleteListings, [this] { listTopOfStack(); });
        return;
    }
    // Nothing left to descend into: the folder listed goes, whatever the answer.
    const ScanFolder folder = m_arrScanningFiles.takeLast();
    sendRemoval(folder.url, [this, folder](bool ok) {
        if (!ok) {
            // A refusal marks it unremovable, so its parent's next listing skips it rather than
            // scanning it again.
            m_unremovable.insert(folder.url);
            note(QStringLiteral("The server refused to remove %1.").arg(quoted(folder.name)));
        }
        // After the folder is gone or refused, its parent is listed again, or, when the stack is
        // empty, the next refused selected folder is taken.
        if (m_arrScanningFiles.isEmpty())
            emptyNextFolder();
        else
            later(m_delays.betweenDeleteListings, [this] { listTopOfStack(); });
    });
}

} // namespace ftp
