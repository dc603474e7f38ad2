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

namespace ftp {

// The listing reader an FTP screen carries: opens a folder listing, reads it in
// chunks of at most 32,768 bytes, parses what arrived and hands the entries to
// the screen in batches, then reports how the listing ended. One listing at a
// time; a new one replaces (and closes) the running one without an outcome.
class FtpListingReader : public QObject, public FtpStreamDelegate {
    Q_OBJECT
  public:
    // Outcome texts; an empty status means the listing succeeded.
    static const QString StreamOpenError;    // "Stream open error"
    static const QString NetworkReadError;   // "Network read error"
    static const QString ListingParseFailed; // "Listing parse failed"
    static const QString InvalidURL;         // "Invalid URL"
    // Progress texts recorded in status().
    static const QString OpenedConnection; // "Opened connection"
    static const QString Receiving;        // "Receiving"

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
    // Whether the running (or last) listing delivered any byte.
    bool isDataReceived() const { return m_dataReceived; }
    // Entries the running (or last) listing has handed to addListEntries, the batch
    // being handed included: a listing that ends with none is an empty folder, whatever
    // bytes ("total 0") it brought.
    qsizetype entryCount() const { return m_entryCount; }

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
    // Parses the bytes held; at the end of the data a last line without a line end counts too.
    bool parse(bool atEnd);

    std::unique_ptr<FtpReadStream> m_networkStream;
    QByteArray m_listData;
    QString m_status;
    bool m_dataReceived = false;
    qsizetype m_entryCount = 0;
    quint64 m_generation = 0; // counts listings started and stopped
    std::function<QDateTime()> m_now;
};

} // namespace ftp
