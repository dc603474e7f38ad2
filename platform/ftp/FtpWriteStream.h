#pragma once
#include "ftp/FtpStream.h"

namespace ftp {

// A file upload, or, on an address ending in "/", the creation of that folder
// (EndEncountered once the server made it, ErrorOccurred when it refused).
class FtpWriteStream : public FtpStream {
    Q_OBJECT
  public:
    explicit FtpWriteStream(const QUrl& url, QObject* parent = nullptr);

    // Bytes taken (0 when the stream is full for now), -1 once the transfer failed.
    qint64 write(const char* data, qint64 length) { return writeBytes(data, length); }
    bool canAcceptBytes() const { return canTakeOutput(); }
    // No more bytes: EndEncountered follows once the server has stored the whole
    // file. Closing instead abandons the upload.
    void finish() { finishOutput(); }

    bool createsFolder() const { return m_createsFolder; }

  private:
    bool m_createsFolder = false;
};

} // namespace ftp
