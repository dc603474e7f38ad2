#pragma once
#include "ftp/FtpStream.h"

namespace ftp {

// A file upload.
class FtpWriteStream : public FtpStream {
    Q_OBJECT
  public:
    explicit FtpWriteStream(const QUrl& url, QObject* parent = nullptr)
        : FtpStream(url, Mode::Send, parent) {}

    // Bytes taken (0 when the stream is full for now), -1 once the transfer failed.
    qint64 write(const char* data, qint64 length) { return writeBytes(data, length); }
    bool canAcceptBytes() const { return canTakeOutput(); }
    // No more bytes: EndEncountered follows once the server has stored the whole
    // file. Closing instead abandons the upload.
    void finish() { finishOutput(); }
};

} // namespace ftp
