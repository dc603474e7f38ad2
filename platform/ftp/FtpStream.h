#pragma once
#include "ftp/CurlMulti.h"
#include "ftp/FtpCredentials.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

namespace ftp {

enum class StreamEvent { OpenCompleted, HasBytesAvailable, CanAcceptBytes, ErrorOccurred, EndEncountered };

// What went wrong, for logs and tests. `message` is curl's text and the server's
// last reply; it never holds the password.
struct FtpStreamError {
    int curlCode = 0;
    long replyCode = 0;
    QString message;
    bool timedOut() const { return curlCode == CURLE_OPERATION_TIMEDOUT; }
    // What went wrong, in words for the user.
    QString reason() const;
};

class FtpStream;

// Receives a stream's events, on the GUI thread, never from inside curl.
class FtpStreamDelegate {
  public:
    virtual ~FtpStreamDelegate() = default;
    virtual void streamHandleEvent(FtpStream& stream, StreamEvent event) = 0;
};

// An FTP transfer on curl's multi interface, driven from the Qt event loop.
// A read stream on an address ending in "/" is a folder listing, handed over as the
// server sent its bytes (curl would turn a CR inside a name into a line break).
// Events: OpenCompleted once logged in and about to transfer; HasBytesAvailable /
// CanAcceptBytes while data moves; then EndEncountered, or ErrorOccurred when the
// transfer failed (refused log-in, missing path, time-out). A read stream that
// fails after bytes arrived reports it as read() == -1 on a last
// HasBytesAvailable event instead. close() or destruction stops everything at
// once, also from inside an event: no event comes after it.
class FtpStream : public QObject, private CurlTransferSink {
    Q_OBJECT
  public:
    enum class Status { NotOpen, Opening, Open, AtEnd, Error, Closed };

    ~FtpStream() override;

    const QUrl& url() const { return m_url; }
    // The user name and password properties; an empty user name logs in anonymously.
    void setCredentials(const FtpCredentials& credentials) { m_credentials = credentials; }
    void setDelegate(FtpStreamDelegate* delegate) { m_delegate = delegate; }
    FtpStreamDelegate* delegate() const { return m_delegate; }

    // Starts the transfer. false (and status Error, no events) when the address
    // is unusable.
    bool open();
    // Whether an address may be used: ftp://, a host, no log-in, query or fragment in it,
    // and no CR, LF or NUL in its path (a name reaches the server inside a command).
    static bool isUsableAddress(const QUrl& url);
    void close();

    Status streamStatus() const { return m_status; }
    const FtpStreamError& streamError() const { return m_error; }
    // Bytes handed to the reader so far, or taken from the writer.
    qint64 bytesTransferred() const { return m_transferred; }

  protected:
    enum class Mode { Receive, Send };
    FtpStream(const QUrl& url, Mode mode, QObject* parent);

    // Receive side.
    qint64 readBytes(char* buffer, qint64 maxLength);
    bool hasPendingInput() const { return m_in.size() > m_inOffset; }
    // Send side.
    qint64 writeBytes(const char* data, qint64 length);
    bool canTakeOutput() const;
    void finishOutput();

  private:
    static size_t onReceive(char* data, size_t size, size_t count, void* user);
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user);
    void takeReceived(const char* data, qsizetype length);
    static size_t onSend(char* buffer, size_t size, size_t count, void* user);
    static int onPrerequest(void* user, char*, char*, int, int);
    void curlTransferDone(CURLcode result) override;
    void schedulePump();
    void pump();
    bool deliver(StreamEvent event);
    bool refuse();
    void releaseHandle();

    QUrl m_url;
    Mode m_mode;
    FtpCredentials m_credentials;
    FtpStreamDelegate* m_delegate = nullptr;
    Status m_status = Status::NotOpen;
    FtpStreamError m_error;

    CURL* m_easy = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};

    QByteArray m_in;
    qsizetype m_inOffset = 0;
    QByteArray m_out;
    qsizetype m_outOffset = 0;
    qint64 m_transferred = 0;

    bool m_listing = false; // received bytes come from the debug callback, as sent
    bool m_receivePaused = false;
    bool m_sendPaused = false;
    bool m_finishing = false;
    bool m_openReached = false; // curl is about to transfer (set inside curl)
    bool m_openDelivered = false;
    bool m_done = false;
    bool m_endDelivered = false;
    bool m_readFailed = false;
    bool m_pumpScheduled = false;
    CURLcode m_result = CURLE_OK;
};

} // namespace ftp
