#include "ftp/FtpListingReader.h"

#include "foundation/Clock.h"
#include "ftp/NetworkManager.h"

namespace ftp {

const QString FtpListingReader::StreamOpenError = QStringLiteral("Stream open error");
const QString FtpListingReader::NetworkReadError = QStringLiteral("Network read error");
const QString FtpListingReader::ListingParseFailed = QStringLiteral("Listing parse failed");
const QString FtpListingReader::InvalidURL = QStringLiteral("Invalid URL");
const QString FtpListingReader::OpenedConnection = QStringLiteral("Opened connection");
const QString FtpListingReader::Receiving = QStringLiteral("Receiving");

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
    ++m_generation;
    m_listData.clear();
    m_dataReceived = false;
    m_entryCount = 0;
    if (folderUrl.isEmpty() || !folderUrl.isValid()) {
        stopReceiveWithStatus(InvalidURL);
        return;
    }
    // curl lists only addresses that end in "/"; others are fetched as files.
    QUrl url = folderUrl;
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
    m_networkStream = std::make_unique<FtpReadStream>(url);
    m_networkStream->setCredentials(credentials);
    m_networkStream->setDelegate(this);
    if (!m_networkStream->open()) {
        stopReceiveWithStatus(InvalidURL);
        return;
    }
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
    if (!m_networkStream)
        return;
    m_networkStream->setDelegate(nullptr);
    m_networkStream->close();
    // Deleted later: this may run inside the stream's own event.
    m_networkStream.release()->deleteLater();
}

void FtpListingReader::stopReceiveWithStatus(const QString& status) {
    closeStream();
    ++m_generation;
    const QPointer<FtpListingReader> alive(this);
    const quint64 generation = m_generation;
    if (receiveDidStopWithStatus)
        receiveDidStopWithStatus(status);
    if (alive && generation == m_generation)
        m_listData.clear();
}

void FtpListingReader::streamHandleEvent(FtpStream& stream, StreamEvent event) {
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
        stopReceiveWithStatus(StreamOpenError);
        break;
    case StreamEvent::EndEncountered:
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
        stopReceiveWithStatus(NetworkReadError);
        return;
    }
    if (n == 0)
        return; // the end comes as its own event
    const quint64 generation = m_generation;
    const QPointer<FtpListingReader> alive(this);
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

bool FtpListingReader::parse(bool atEnd) {
    if (atEnd && !m_listData.isEmpty() && !m_listData.endsWith('\n'))
        m_listData.append('\n');
    const QDateTime now = m_now();
    QList<FtpEntry> batch;
    qsizetype offset = 0;
    bool failed = false;
    while (offset < m_listData.size()) {
        const FtpListParseResult result =
            FtpListParser::parse(QByteArrayView(m_listData).sliced(offset), now);
        if (result.needsMore())
            break;
        if (result.failed()) {
            failed = true;
            break;
        }
        offset += result.consumed;
        if (result.entry)
            batch.append(entryByReencodingNameInEntry(*result.entry, NameEncoding::Utf8));
    }
    // The hook may stop this listing or start another one.
    const quint64 generation = m_generation;
    const QPointer<FtpListingReader> alive(this);
    m_entryCount += batch.size();
    if (!batch.isEmpty() && addListEntries)
        addListEntries(batch);
    if (!alive || generation != m_generation)
        return false;
    m_listData.remove(0, offset);
    if (failed) {
        stopReceiveWithStatus(ListingParseFailed);
        return false;
    }
    return true;
}

} // namespace ftp
