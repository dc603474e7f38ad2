#pragma once
#include "ftp/FtpCredentials.h"
#include "ftp/FtpEntry.h"
#include "ftp/FtpListParser.h"
#include "ftp/FtpReadStream.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace ftp {

// The listing reader an FTP screen carries: opens a folder listing, reads it in
// chunks of at most 32,768 bytes, parses what arrived and hands the entries to
// the screen in batches, then reports how the listing ended. One listing at a
// time; a new one replaces (and closes) the running one without an outcome.
// A line that cannot be read is skipped (and counted), never the whole listing.
class FtpListingReader : public QObject, public FtpStreamDelegate {
    Q_OBJECT
  public:
    // Outcome texts; an empty status means the listing succeeded.
    static const QString StreamOpenError;  // "Stream open error"
    static const QString NetworkReadError; // "Network read error"
    static const QString InvalidURL;       // "Invalid URL"
    static const QString TimedOut;         // "Listing timed out"
    // Progress texts recorded in status().
    static const QString OpenedConnection; // "Opened connection"
    static const QString Receiving;        // "Receiving"

    // A listing still running after this many seconds ends as TimedOut, however steadily
    // its bytes dribble in: the stall time-out of a stream only catches a server that stops.
    static constexpr double kListingDeadline = 60.0;

    explicit FtpListingReader(QObject* parent = nullptr);
    ~FtpListingReader() override;

    // The screen's hooks. addListEntries gets each batch in listing order (names
    // re-encoded, "." and ".." left out); receiveDidStopWithStatus gets the
    // outcome once, empty on success. Any hook may stop, restart or destroy the reader.
    std::function<void(const QList<FtpEntry>& entries)> addListEntries;
    std::function<void(const QString& status)> receiveDidStopWithStatus;
    // Optional: called after every updateStatus.
    std::function<void(const QString& status)> statusChanged;

    // Lists the folder named by `addressText` (host text or a folder address
    // built from it; a "/" is appended). An address that cannot be formed ends
    // at once with "Invalid URL".
    void startReceive(const QString& addressText, const FtpCredentials& credentials);
    void startReceive(const QUrl& folderUrl, const FtpCredentials& credentials);
    void stopReceiveWithStatus(const QString& status);
    bool isReceiving() const { return m_networkStream != nullptr; }

    void receiveDidStart();
    void updateStatus(const QString& status);
    const QString& status() const { return m_status; }
    // Why the last listing failed, in words for the user; empty after a success.
    const QString& failureReason() const { return m_failureReason; }
    // Whether the running (or last) listing delivered any byte.
    bool isDataReceived() const { return m_dataReceived; }
    // Entries the running (or last) listing has handed to addListEntries, the batch
    // being handed included: a listing that ends with none is an empty folder, whatever
    // bytes ("total 0") it brought.
    qsizetype entryCount() const { return m_entryCount; }
    // Lines of the running (or last) listing that could not be read and were skipped.
    int unreadableLineCount() const { return m_unreadableLines; }

    void streamHandleEvent(FtpStream& stream, StreamEvent event) override;
    // What one read delivered: kept after the unparsed rest and parsed.
    void appendListData(QByteArrayView bytes);
    void parseListData();
    static FtpEntry entryByReencodingNameInEntry(const FtpEntry& entry, NameEncoding encoding) {
        return FtpListParser::entryByReencodingNameInEntry(entry, encoding);
    }

    // The date Unix lines without a year are read against; the clock's by default.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

  private:
    void closeStream();
    void readAvailable();
    void fail(const QString& status, const QString& reason);
    // Parses the bytes held; at the end of the data a last line without a line end counts too.
    bool parse(bool atEnd);
    // Drops the bytes of an overlong line up to its end; false while its end has not come.
    bool skipOverlongLine();

    std::unique_ptr<FtpReadStream> m_networkStream;
    QByteArray m_listData;
    QString m_status;
    QString m_failureReason;
    bool m_dataReceived = false;
    qsizetype m_entryCount = 0;
    int m_unreadableLines = 0;
    std::optional<LineEnds> m_lineEnds;
    bool m_skippingLine = false;
    quint64 m_generation = 0; // counts listings started and stopped
    std::function<QDateTime()> m_now;
};

} // namespace ftp
