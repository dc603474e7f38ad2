/*
 * Lists one folder at a time. startReceive resets the per-listing state, opens an FtpReadStream on
 * the folder address with a trailing "/" and arms a deadline. The stream's events come through
 * streamHandleEvent: readAvailable appends each read to m_listData, and parse turns the whole
 * lines into batches for addListEntries. Every start and stop bumps m_generation. Together with a
 * QPointer guard, this lets any hook stop, restart or destroy the reader mid-call without the code
 * touching another listing's state afterwards. A listing ends through stopReceiveWithStatus,
 * either directly on success or via fail, which records a reason for the user first.
 */
#include "ftp/FtpListingReader.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ftp/NetworkManager.h"

namespace ftp {

const QString FtpListingReader::StreamOpenError = QStringLiteral("Stream open error");
const QString FtpListingReader::NetworkReadError = QStringLiteral("Network read error");
const QString FtpListingReader::InvalidURL = QStringLiteral("Invalid URL");
const QString FtpListingReader::TimedOut = QStringLiteral("Listing timed out");
const QString FtpListingReader::OpenedConnection = QStringLiteral("Opened connection");
const QString FtpListingReader::Receiving = QStringLiteral("Receiving");

namespace {
const QString kDeadlineTag = QStringLiteral("listing deadline");
}

FtpListingReader::FtpListingReader(QObject* parent)
    : QObject(parent), m_now([] { return fnd::Clock::now(); }) {}

FtpListingReader::~FtpListingReader() {
    closeStream();
}

void FtpListingReader::startReceive(const QString& addressText, const FtpCredentials& credentials) {
    startReceive(NetworkManager::sharedInstance().smartURLForString(addressText), credentials);
}

void FtpListingReader::startReceive(const QUrl& folderUrl, const FtpCredentials& credentials) {
    closeStream();
    // Bumped before anything else, so a parse or stop still running in an outer frame sees that
    // its listing was replaced and leaves the new buffer alone.
    ++m_generation;
    m_listData.clear();
    m_dataReceived = false;
    m_entryCount = 0;
    m_unreadableLines = 0;
    m_lineEnds.reset();
    m_skippingLine = false;
    m_failureReason.clear();
    if (folderUrl.isEmpty() || !folderUrl.isValid()) {
        fail(InvalidURL, QStringLiteral("The server address is not valid."));
        return;
    }
    // curl lists only addresses that end in "/"; others are fetched as files.
    QUrl url = folderUrl;
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
    m_networkStream = std::make_unique<FtpReadStream>(url);
    m_networkStream->setCredentials(credentials);
    m_networkStream->setDelegate(this);
    // open refuses an address the stream cannot use, and that is reported as InvalidURL as well.
    if (!m_networkStream->open()) {
        fail(InvalidURL, QStringLiteral("The server address is not valid."));
        return;
    }
    // Tagged so that closeStream cancels it. When it fires, fail closes the stream and reports the
    // outcome.
    fnd::RunLoop::after(
        this, kListingDeadline,
        [this] {
            fail(TimedOut, QStringLiteral("The server took longer than %1 seconds to list the folder.")
                               .arg(kListingDeadline));
        },
        kDeadlineTag);
    receiveDidStart();
}

void FtpListingReader::receiveDidStart() {
    updateStatus(Receiving);
}

void FtpListingReader::updateStatus(const QString& status) {
    m_status = status;
    if (statusChanged)
        statusChanged(status);
}

void FtpListingReader::closeStream() {
    fnd::RunLoop::cancel(this, kDeadlineTag);
    if (!m_networkStream)
        return;
    // Detached before closing, so the stream can deliver no further event to this reader.
    m_networkStream->setDelegate(nullptr);
    m_networkStream->close();
    // Deleted later: this may run inside the stream's own event.
    m_networkStream.release()->deleteLater();
}

void FtpListingReader::fail(const QString& status, const QString& reason) {
    qInfo("ftp: listing ended: %s", qPrintable(status));
    m_failureReason = reason;
    stopReceiveWithStatus(status);
}

void FtpListingReader::stopReceiveWithStatus(const QString& status) {
    closeStream();
    // Example: generation 3 becomes 4 here. If the hook starts another listing, the generation
    // becomes 5, and the check below then keeps the new listing's bytes instead of clearing them.
    ++m_generation;
    const QPointer<FtpListingReader> alive(this);
    const quint64 generation = m_generation;
    if (receiveDidStopWithStatus)
        receiveDidStopWithStatus(status);
    if (alive && generation == m_generation)
        m_listData.clear();
}

void FtpListingReader::streamHandleEvent(FtpStream& stream, StreamEvent event) {
    // Events from a stream that was already replaced and is awaiting deletion are ignored.
    if (&stream != m_networkStream.get())
        return;
    switch (event) {
    case StreamEvent::OpenCompleted:
        updateStatus(OpenedConnection);
        break;
    case StreamEvent::HasBytesAvailable:
        readAvailable();
        break;
    case StreamEvent::ErrorOccurred:
        fail(StreamOpenError, stream.streamError().reason());
        break;
    case StreamEvent::EndEncountered:
        // A false result means a hook stopped or restarted the listing, so this listing reports no
        // success of its own.
        if (parse(true))
            stopReceiveWithStatus(QString());
        break;
    case StreamEvent::CanAcceptBytes:
        break;
    }
}

void FtpListingReader::readAvailable() {
    char buffer[FtpReadStream::MaxReadLength];
    const qint64 n = m_networkStream->read(buffer, sizeof buffer);
    if (n < 0) {
        fail(NetworkReadError, m_networkStream->streamError().reason());
        return;
    }
    // Returns without a status update, since the end of the data arrives as its own event.
    if (n == 0)
        return; // the end comes as its own event
    const quint64 generation = m_generation;
    const QPointer<FtpListingReader> alive(this);
    // The statusChanged hook may stop or restart the listing, so the bytes must not be appended
    // afterwards.
    updateStatus(Receiving);
    if (!alive || generation != m_generation)
        return;
    appendListData(QByteArrayView(buffer, n));
}

void FtpListingReader::appendListData(QByteArrayView bytes) {
    m_dataReceived = true;
    m_listData.append(bytes);
    parseListData();
}

void FtpListingReader::parseListData() {
    parse(false);
}

bool FtpListingReader::skipOverlongLine() {
    // Only an LF is searched for, which also ends a CR LF line. Without one, the whole buffer is
    // dropped and m_skippingLine stays set, so later chunks keep being dropped until the line
    // finally ends.
    const qsizetype end = m_listData.indexOf('\n');
    if (end < 0) {
        m_listData.clear();
        return false;
    }
    m_listData.remove(0, end + 1);
    m_skippingLine = false;
    return true;
}

bool FtpListingReader::parse(bool atEnd) {
    // While an overlong line is still being skipped, nothing is left to parse, so this counts as
    // an ordinary return.
    if (m_skippingLine && !skipOverlongLine())
        return true;
    // The line-end style is judged once per listing. Until a line has ended, it stays unset and CR
    // LF is assumed.
    if (!m_lineEnds)
        m_lineEnds = FtpListParser::lineEndsOf(m_listData);
    const LineEnds ends = m_lineEnds.value_or(LineEnds::CrLf);
    // A last line without an end gets one, so the parser treats it as complete instead of waiting
    // for more bytes.
    if (atEnd && !m_listData.isEmpty())
        m_listData.append(ends == LineEnds::CrLf ? "\r\n" : "\n");
    const QDateTime now = m_now();
    QList<FtpEntry> batch;
    qsizetype offset = 0;
    // The offset walks over the parsed lines, and the buffer is trimmed only once, after the loop.
    while (offset < m_listData.size()) {
        const FtpListParseResult result =
            FtpListParser::parse(QByteArrayView(m_listData).sliced(offset), now, ends);
        if (result.needsMore())
            break;
        if (result.tooLong()) {
            // A server that never ends its line: the line goes, up to where it ends.
            ++m_unreadableLines;
            qInfo("ftp: skipped an overlong listing line");
            // The parsed lines are dropped first, so that the search for the line's end starts at
            // the overlong line itself.
            m_listData.remove(0, offset);
            offset = 0;
            m_skippingLine = true;
            if (!skipOverlongLine())
                break;
            continue;
        }
        offset += result.consumed;
        if (result.unreadable) {
            ++m_unreadableLines;
            qInfo("ftp: skipped a listing line that cannot be read");
        }
        if (result.entry)
            batch.append(entryByReencodingNameInEntry(*result.entry, NameEncoding::Utf8));
    }
    // The hook may stop this listing or start another one.
    const quint64 generation = m_generation;
    const QPointer<FtpListingReader> alive(this);
    // The count is raised before the hook runs, so entryCount already includes the batch being
    // handed over.
    m_entryCount += batch.size();
    if (!batch.isEmpty() && addListEntries)
        addListEntries(batch);
    // Once the hook has stopped or restarted the listing, the buffer was cleared or belongs to
    // another listing, so the offset no longer applies to it.
    if (!alive || generation != m_generation)
        return false;
    m_listData.remove(0, offset);
    return true;
}

} // namespace ftp
