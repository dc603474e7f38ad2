#pragma once
#include "ftp/FtpStream.h"

namespace ftp {

// A folder listing (the address ends in "/") or a file's bytes.
class FtpReadStream : public FtpStream {
    Q_OBJECT
  public:
    static constexpr qint64 MaxReadLength = 32768;

    explicit FtpReadStream(const QUrl& url, QObject* parent = nullptr)
        : FtpStream(url, Mode::Receive, parent) {}

    // > 0: bytes copied; 0: nothing (more) to read, or the end; -1: the transfer
    // failed after data had arrived.
    qint64 read(char* buffer, qint64 maxLength) { return readBytes(buffer, maxLength); }
    bool hasBytesAvailable() const { return hasPendingInput(); }
};

} // namespace ftp
