#include "ftp/FtpTransferRun.h"

#include "foundation/FileOps.h"
#include "foundation/RunLoop.h"
#include "ftp/NetworkManager.h"

#include <QDir>
#include <QMetaObject>
#include <QtGlobal>

using fnd::FileOps;

namespace ftp {

const QString FtpTransferRun::StreamOpenError = QStringLiteral("Stream open error");
const QString FtpTransferRun::NetworkReadError = QStringLiteral("Network read error");
const QString FtpTransferRun::FileWriteError = QStringLiteral("File write error");
const QString FtpTransferRun::InvalidUrl = QStringLiteral("Invalid Url");

namespace {

// The address of `entry` as a file (links and other non-folders are removed as files).
QUrl fileAddress(const QUrl& folder, FtpEntry entry) {
    entry.kCFFTPResourceType = FtpEntryTypeFile;
    return NetworkManager::urlForEntry(folder, entry);
}

QUrl folderOf(const QUrl& url) {
    QUrl folder = url;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    folder.setPath(path, QUrl::StrictMode);
    return folder;
}

bool isFolderEntry(const FtpEntry& entry) {
    return entry.kCFFTPResourceType == FtpEntryTypeFolder;
}

} // namespace

FtpTransferRun::FtpTransferRun(const FtpCredentials& credentials, QObject* parent)
    : QObject(parent), m_credentials(credentials) {
    m_schedule = [this](double seconds, std::function<void()> fn) {
        fnd::RunLoop::after(this, seconds, std::move(fn));
    };
    // One listing at a time, read by the run that started it.
    m_reader.addListEntries = [this](const QList<FtpEntry>& entries) {
        if (m_kind == Kind::Download)
            collectDownloadEntries(entries);
        else if (m_kind == Kind::Remove)
            m_listed += entries;
    };
    m_reader.receiveDidStopWithStatus = [this](const QString& status) {
        if (m_kind == Kind::Download)
            downloadListingEnded(status);
        else if (m_kind == Kind::Remove)
            deleteListingEnded(status);
    };
}

FtpTransferRun::~FtpTransferRun() {
    cancel();
    m_reader.addListEntries = nullptr;
    m_reader.receiveDidStopWithStatus = nullptr;
}

void FtpTransferRun::setLocalRoot(const QString& root, const QStringList& keptOut) {
    m_root = root;
    m_keptOut = keptOut;
}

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
    if (!FileOps::isStrictlyInside(root, path))
        return {};
    for (const QString& out : keptOut)
        if (FileOps::isInside(out, path))
            return {};
    return path;
}

void FtpTransferRun::later(double seconds, std::function<void()> fn) {
    const quint64 generation = m_generation;
    m_schedule(seconds, [this, generation, fn = std::move(fn)] {
        if (generation == m_generation && m_running)
            fn();
    });
}

void FtpTransferRun::cancel() {
    ++m_generation;
    m_running = false;
    m_kind = Kind::Idle;
    if (m_reader.isReceiving())
        m_reader.stopReceiveWithStatus(QStringLiteral("Stopped"));
    m_stream.reset();
    if (m_file.isOpen())
        m_file.close();
    if (!m_staged.isEmpty()) {
        QFile::remove(m_staged);
        m_staged.clear();
    }
    if (m_command) {
        m_command->onFinished = nullptr;
        m_command.release()->deleteLater();
    }
}

void FtpTransferRun::finish(const QString& status) {
    if (!m_running)
        return;
    cancel();
    if (onFinished)
        onFinished(status);
}

void FtpTransferRun::nextItem() {
    if (!m_running)
        return;
    if (m_count >= m_items.size()) {
        finish(QString());
        return;
    }
    const FtpTransferItem item = m_items[m_count++];
    if (m_kind != Kind::Download)
        return;
    if (item.entry.isFile()) {
        const QString local = localPathFor(m_root, {item.entry.kCFFTPResourceName}, m_keptOut);
        if (local.isEmpty()) {
            m_skipped << item.entry.kCFFTPResourceName;
            qInfo("ftp: skipped a name that cannot be a local file");
            QMetaObject::invokeMethod(
                this, [this] { nextItem(); }, Qt::QueuedConnection);
            return;
        }
        startFile({item.url, local, item.entry.kCFFTPResourceSize.value_or(0)}, [this] { nextItem(); });
        return;
    }
    startFolderDownload(item);
}

// --- Downloads ---

void FtpTransferRun::download(const QList<FtpTransferItem>& items) {
    cancel();
    m_kind = Kind::Download;
    m_running = true;
    m_items = items;
    m_count = 0;
    m_skipped.clear();
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation] {
            if (g == m_generation)
                nextItem();
        },
        Qt::QueuedConnection);
}

void FtpTransferRun::startFolderDownload(const FtpTransferItem& item) {
    m_arrBackUpFolder.clear();
    m_arrScannigFolder.clear();
    m_cnt = 0;
    m_folderPath = localPathFor(m_root, {item.entry.kCFFTPResourceName}, m_keptOut);
    if (m_folderPath.isEmpty() || item.url.isEmpty() || !QDir().mkpath(m_folderPath) ||
        localPathFor(m_root, {item.entry.kCFFTPResourceName}, m_keptOut).isEmpty()) {
        m_skipped << item.entry.kCFFTPResourceName;
        qInfo("ftp: skipped a folder that cannot be a local folder");
        QMetaObject::invokeMethod(
            this, [this] { nextItem(); }, Qt::QueuedConnection);
        return;
    }
    m_arrBackUpFolder.append({item.url, {}});
    later(m_delays.firstScan, [this] { listNextDownloadFolder(); });
}

void FtpTransferRun::listNextDownloadFolder() {
    m_current = m_arrBackUpFolder.takeLast();
    m_reader.startReceive(m_current.url, m_credentials);
}

void FtpTransferRun::collectDownloadEntries(const QList<FtpEntry>& entries) {
    for (const FtpEntry& entry : entries) {
        const QString& name = entry.kCFFTPResourceName;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QStringList segments = m_current.segments + QStringList{name};
        const QString local = localPathFor(m_folderPath, segments, m_keptOut);
        const QUrl url = NetworkManager::urlForEntry(m_current.url, entry);
        if (local.isEmpty() || url.isEmpty()) {
            m_skipped << name;
            qInfo("ftp: skipped a name that cannot be a local path");
            continue;
        }
        if (entry.isFile()) {
            m_arrScannigFolder.append({url, local, entry.kCFFTPResourceSize.value_or(0)});
        } else if (entry.kCFFTPResourceType == FtpEntryTypeLink) {
            // Links are not followed: they may lead out of the folder or round in a loop.
            m_skipped << name;
        } else if (segments.size() <= kMaxDepth) {
            QDir().mkpath(local);
            // Made through a link planted locally meanwhile? Then nothing goes there.
            if (localPathFor(m_folderPath, segments, m_keptOut).isEmpty())
                continue;
            m_arrBackUpFolder.append({url, segments});
        }
    }
}

void FtpTransferRun::downloadListingEnded(const QString& status) {
    if (!status.isEmpty()) {
        finish(status);
        return;
    }
    if (!m_arrBackUpFolder.isEmpty()) {
        later(m_delays.betweenListings, [this] { listNextDownloadFolder(); });
        return;
    }
    m_cnt = 0;
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation] {
            if (g == m_generation)
                downloadNextFile();
        },
        Qt::QueuedConnection);
}

void FtpTransferRun::downloadNextFile() {
    if (m_cnt >= m_arrScannigFolder.size()) {
        m_arrScannigFolder.clear();
        nextItem();
        return;
    }
    startFile(m_arrScannigFolder[m_cnt++], [this] { downloadNextFile(); });
}

void FtpTransferRun::startFile(const PendingFile& file, std::function<void()> then) {
    m_pending = file;
    m_afterFile = std::move(then);
    m_written = 0;
    if (onFileStarted)
        onFileStarted(file.url, file.size);
    if (file.url.isEmpty()) {
        qInfo("ftp: Invalid Url");
        endFile(InvalidUrl);
        return;
    }
    m_staged = FileOps::stagingPath(FileOps::deletingLastPathComponent(file.localPath));
    m_file.setFileName(m_staged);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        endFile(FileWriteError);
        return;
    }
    m_stream = std::make_unique<FtpReadStream>(file.url);
    m_stream->setCredentials(m_credentials);
    m_stream->setDelegate(this);
    if (!m_stream->open()) {
        qInfo("ftp: Invalid Url");
        endFile(InvalidUrl);
    }
}

void FtpTransferRun::streamHandleEvent(FtpStream&, StreamEvent event) {
    switch (event) {
    case StreamEvent::HasBytesAvailable: {
        char buffer[kReadLength];
        const qint64 n = m_stream->read(buffer, kReadLength);
        if (n < 0) {
            endFile(NetworkReadError);
            return;
        }
        // Written whole before the next read; a short write is retried from where it stopped.
        qint64 done = 0;
        while (done < n) {
            const qint64 w = m_file.write(buffer + done, n - done);
            if (w <= 0) {
                endFile(FileWriteError);
                return;
            }
            done += w;
        }
        m_written += n;
        if (onProgress)
            onProgress(m_written, m_pending.size);
        break;
    }
    case StreamEvent::EndEncountered:
        endFile(QString());
        break;
    case StreamEvent::ErrorOccurred:
        endFile(StreamOpenError);
        break;
    default:
        break;
    }
}

void FtpTransferRun::endFile(const QString& result) {
    QString status = result;
    if (m_stream) {
        m_stream->setDelegate(nullptr);
        m_stream->close();
        m_stream.release()->deleteLater();
    }
    if (m_file.isOpen()) {
        if (!m_file.flush() && status.isEmpty())
            status = FileWriteError;
        m_file.close();
    }
    if (!m_staged.isEmpty()) {
        // The complete file takes the place of the old one; a failed one never does.
        if (status.isEmpty() && !FileOps::replaceSafely(m_staged, m_pending.localPath))
            status = FileWriteError;
        if (!status.isEmpty())
            QFile::remove(m_staged);
        m_staged.clear();
    }
    if (!status.isEmpty())
        qInfo("ftp: download ended: %s", qPrintable(status));
    if (onFileFinished)
        onFileFinished({m_pending.url, m_pending.localPath, status});
    if (!m_running)
        return;
    auto then = std::move(m_afterFile);
    m_afterFile = nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation, then = std::move(then)] {
            if (g == m_generation && then)
                then();
        },
        Qt::QueuedConnection);
}

// --- Removal ---

void FtpTransferRun::remove(const QList<FtpTransferItem>& items) {
    cancel();
    m_kind = Kind::Remove;
    m_running = true;
    m_items = items;
    m_count = 0;
    m_arrUndeletedFolder.clear();
    m_arrScanningFiles.clear();
    m_unremovable.clear();
    m_removals.clear();
    m_temp = 0;
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation] {
            if (g == m_generation)
                removeNextSelected();
        },
        Qt::QueuedConnection);
}

void FtpTransferRun::sendRemoval(const QUrl& url, std::function<void(bool ok)> then) {
    if (m_command) {
        m_command->onFinished = nullptr;
        m_command.release()->deleteLater();
    }
    const quint64 generation = m_generation;
    const auto answer = [this, url, generation, then = std::move(then)](bool ok) {
        // Continued from the event loop: the command is not destroyed inside its own call.
        QMetaObject::invokeMethod(
            this,
            [this, url, generation, ok, then] {
                if (generation != m_generation)
                    return;
                m_removals.append({url, ok});
                then(ok);
            },
            Qt::QueuedConnection);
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

void FtpTransferRun::removeNextSelected() {
    if (m_count >= m_items.size()) {
        emptyNextFolder();
        return;
    }
    const FtpTransferItem item = m_items[m_count++];
    if (isFolderEntry(item.entry)) {
        sendRemoval(item.url, [this, url = item.url](bool ok) {
            if (!ok)
                m_arrUndeletedFolder.append(url);
            removeNextSelected();
        });
    } else {
        // A link is removed itself, never what it points at.
        sendRemoval(fileAddress(folderOf(item.url), item.entry), [this](bool) { removeNextSelected(); });
    }
}

void FtpTransferRun::emptyNextFolder() {
    if (m_temp >= m_arrUndeletedFolder.size()) {
        finish(QString());
        return;
    }
    m_selectedFolder = m_arrUndeletedFolder[m_temp++];
    m_arrScanningFiles = {m_selectedFolder};
    listTopOfStack();
}

bool FtpTransferRun::isBelowSelected(const QUrl& url) const {
    const QString base = m_selectedFolder.path(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyEncoded);
    return url.host() == m_selectedFolder.host() && url.port() == m_selectedFolder.port() &&
           base.endsWith(QLatin1Char('/')) && path.startsWith(base);
}

void FtpTransferRun::listTopOfStack() {
    m_listed.clear();
    const QUrl top = m_arrScanningFiles.last();
    m_listedFolder = top;
    if (!isBelowSelected(top)) {
        finish(InvalidUrl);
        return;
    }
    m_reader.startReceive(top, m_credentials);
}

void FtpTransferRun::deleteListingEnded(const QString& status) {
    if (!status.isEmpty()) {
        finish(status);
        return;
    }
    // Decided once the listing has ended: every entry is known.
    m_listedIndex = 0;
    m_pushed = false;
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation] {
            if (g == m_generation)
                removeNextListed();
        },
        Qt::QueuedConnection);
}

void FtpTransferRun::removeNextListed() {
    // Folders found here are pushed meanwhile: entries are addressed in the folder listed.
    const QUrl folder = m_listedFolder;
    while (m_listedIndex < m_listed.size()) {
        const FtpEntry entry = m_listed[m_listedIndex++];
        const QString& name = entry.kCFFTPResourceName;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (isFolderEntry(entry)) {
            const QUrl url = NetworkManager::urlForEntry(folder, entry);
            // Folders that already resisted their own scan are not scanned again.
            if (url.isEmpty() || !isBelowSelected(url) || url == folder || m_unremovable.contains(url))
                continue;
            sendRemoval(url, [this, url](bool ok) {
                if (!ok) {
                    m_arrScanningFiles.append(url);
                    m_pushed = true;
                }
                removeNextListed();
            });
            return;
        }
        const QUrl url = fileAddress(folder, entry);
        if (url.isEmpty() || !isBelowSelected(url))
            continue;
        sendRemoval(url, [this](bool) { removeNextListed(); });
        return;
    }
    afterListedRemoved();
}

void FtpTransferRun::afterListedRemoved() {
    if (m_pushed) {
        later(m_delays.betweenDeleteListings, [this] { listTopOfStack(); });
        return;
    }
    // Nothing left to descend into: the folder listed goes, whatever the answer.
    const QUrl folder = m_arrScanningFiles.takeLast();
    sendRemoval(folder, [this, folder](bool ok) {
        if (!ok)
            m_unremovable.insert(folder);
        if (m_arrScanningFiles.isEmpty())
            emptyNextFolder();
        else
            later(m_delays.betweenDeleteListings, [this] { listTopOfStack(); });
    });
}

} // namespace ftp
