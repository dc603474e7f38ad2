/*
 * Chooses the stream's mode from its address: one ending in "/" becomes a command stream sending
 * MKD, any other a file send.
 */
#include "ftp/FtpWriteStream.h"

namespace ftp {

namespace {
bool namesFolder(const QUrl& url) {
    return url.path().endsWith(QLatin1Char('/'));
}
} // namespace

FtpWriteStream::FtpWriteStream(const QUrl& url, QObject* parent)
    : FtpStream(url, namesFolder(url) ? Mode::Command : Mode::Send, parent),
      m_createsFolder(namesFolder(url)) {
    if (m_createsFolder)
        setCommand("MKD");
}

} // namespace ftp
