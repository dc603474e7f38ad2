/*
 * Uploads local files one by one into a server folder, driven by write-stream events. Each file
 * gets its own FtpWriteStream with this run as delegate. Each CanAcceptBytes event calls sendMore,
 * which refills the buffer from the file and writes what the stream takes. stopSendWithStatus
 * closes both, reports the file and queues the next index. Queued steps carry the generation they
 * were made in, so cancel or a new start drops them.
 */
#include "ftp/FtpUploadRun.h"

#include "foundation/FileOps.h"
#include "ftp/NetworkManager.h"

#include <QMetaObject>

using fnd::FileOps;

namespace ftp {

const QString FtpUploadRun::StreamOpenError = QStringLiteral("Stream open error");
const QString FtpUploadRun::FileReadError = QStringLiteral("File read error");
const QString FtpUploadRun::NetworkWriteError = QStringLiteral("Network write error");
const QString FtpUploadRun::InvalidUrl = QStringLiteral("Invalid Url");

FtpUploadRun::FtpUploadRun(const FtpCredentials& credentials, QObject* parent)
    : QObject(parent), m_credentials(credentials) {}

FtpUploadRun::~FtpUploadRun() {
    cancel();
}

void FtpUploadRun::start(const QStringList& localPaths, const QUrl& folderUrl) {
    // A new run first stops the old one, dropping its queued steps and closing its open stream.
    cancel();
    m_files = localPaths;
    m_folder = folderUrl;
    m_running = true;
    m_count = 0;
    // The first file starts from the event loop; a cancel or another start before then changes the
    // generation, and the call does nothing.
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation] {
            if (g == m_generation)
                startUploading(0);
        },
        Qt::QueuedConnection);
}

void FtpUploadRun::cancel() {
    ++m_generation;
    m_running = false;
    closeFile();
}

void FtpUploadRun::closeFile() {
    // This can run inside the stream's own event callback, so the stream is detached and closed,
    // then deleted later from the event loop rather than at once.
    if (m_networkOutputStream) {
        m_networkOutputStream->setDelegate(nullptr);
        m_networkOutputStream->close();
        m_networkOutputStream.release()->deleteLater();
    }
    if (m_fileStream.isOpen())
        m_fileStream.close();
}

void FtpUploadRun::startUploading(int index) {
    if (!m_running)
        return;
    // Past the last index the run ends; an empty list reaches this on the first step, and only
    // onFinished is called.
    if (index >= m_files.size()) {
        m_running = false;
        if (onFinished)
            onFinished();
        return;
    }
    m_count = index;
    const QString& path = m_files[index];
    const QString name = FileOps::lastPathComponent(path);
    if (onFileStarted)
        onFileStarted(index, name);
    m_length = QFileInfo(path).size();
    m_dataLength = 0;
    m_bufferOffset = m_bufferLimit = 0; // every file starts with an empty buffer
    m_atEnd = false;

    // The name is put into a file-typed entry, so urlForEntry percent-encodes its UTF-8 bytes and
    // adds no trailing "/".
    FtpEntry entry;
    entry.kCFFTPResourceName = name;
    entry.rawName = name.toUtf8();
    entry.kCFFTPResourceType = FtpEntryTypeFile;
    // Control characters would reach the command channel; "#", "?" and "%" are escaped.
    const QUrl url = FileOps::isSafeName(name) ? NetworkManager::urlForEntry(m_folder, entry) : QUrl();
    if (url.isEmpty()) {
        qInfo("ftp: Invalid Url");
        stopSendWithStatus(InvalidUrl, QStringLiteral("Its name cannot be sent to the server."));
        return;
    }
    // Read from the file itself: an edit made since an earlier upload goes with this one.
    m_fileStream.setFileName(path);
    if (!m_fileStream.open(QIODevice::ReadOnly)) {
        stopSendWithStatus(FileReadError,
                           QStringLiteral("The file could not be read: %1").arg(m_fileStream.errorString()));
        return;
    }
    m_length = m_fileStream.size();
    m_networkOutputStream = std::make_unique<FtpWriteStream>(url);
    m_networkOutputStream->setCredentials(m_credentials);
    m_networkOutputStream->setDelegate(this);
    if (!m_networkOutputStream->open())
        stopSendWithStatus(StreamOpenError, QStringLiteral("The server address is not valid."));
}

void FtpUploadRun::streamHandleEvent(FtpStream&, StreamEvent event) {
    switch (event) {
    case StreamEvent::CanAcceptBytes:
        sendMore();
        break;
    // The end counts as success only after finish was called; an end before the last read means
    // the server stopped early.
    case StreamEvent::EndEncountered:
        if (m_atEnd)
            stopSendWithStatus(QString());
        else
            stopSendWithStatus(NetworkWriteError, QStringLiteral("The server ended the upload early."));
        break;
    case StreamEvent::ErrorOccurred:
        stopSendWithStatus(StreamOpenError, m_networkOutputStream->streamError().reason());
        break;
    default:
        break;
    }
}

void FtpUploadRun::sendMore() {
    // Each event writes at most the rest of one buffer: if a write takes 10,000 of 32,768 bytes
    // read, the next event sends the other 22,768 without reading.
    if (m_bufferOffset == m_bufferLimit && !m_atEnd) {
        const qint64 n = m_fileStream.read(m_buffer.data(), kBufferSize);
        if (n < 0) {
            stopSendWithStatus(
                FileReadError,
                QStringLiteral("The file could not be read: %1").arg(m_fileStream.errorString()));
            return;
        }
        // A read of 0 is the end of the file; success comes later, when the stream answers finish
        // with EndEncountered. An empty file finishes on its first event.
        if (n == 0) {
            m_atEnd = true;
            m_networkOutputStream->finish();
            return;
        }
        m_bufferOffset = 0;
        m_bufferLimit = n;
    }
    if (m_bufferOffset == m_bufferLimit)
        return;
    const qint64 w =
        m_networkOutputStream->write(m_buffer.data() + m_bufferOffset, m_bufferLimit - m_bufferOffset);
    if (w < 0) {
        stopSendWithStatus(NetworkWriteError, m_networkOutputStream->streamError().reason());
        return;
    }
    m_bufferOffset += w;
    m_dataLength += w;
    // A write of 0 means the stream is full for now; progress is reported only for bytes taken.
    if (onProgress && w > 0)
        onProgress(m_dataLength, m_length);
}

void FtpUploadRun::stopSendWithStatus(const QString& status, const QString& reason) {
    closeFile();
    // The outcome of each file, for diagnosis (never the log-in).
    qInfo("ftp: upload %d of %d: %s", m_count + 1, int(m_files.size()),
          status.isEmpty() ? "stored" : qPrintable(status));
    if (onFileFinished)
        onFileFinished(m_count, status, reason);
    // The hook may have cancelled the run, so the check comes after it; then no next file is
    // queued.
    if (!m_running)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation, next = m_count + 1] {
            if (g == m_generation)
                startUploading(next);
        },
        Qt::QueuedConnection);
}

} // namespace ftp
