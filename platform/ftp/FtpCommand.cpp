#include "ftp/FtpCommand.h"

namespace ftp {

FtpCommand::FtpCommand(const QUrl& url, const QByteArray& verb, const FtpCredentials& credentials)
    : FtpStream(url, Mode::Command, nullptr) {
    setCommand(verb);
    setCredentials(credentials);
    setDelegate(this);
}

std::unique_ptr<FtpCommand> FtpCommand::removeItem(const QUrl& url, const FtpCredentials& credentials) {
    const bool folder = url.path().endsWith(QLatin1Char('/'));
    return std::unique_ptr<FtpCommand>(new FtpCommand(url, folder ? "RMD" : "DELE", credentials));
}

std::unique_ptr<FtpCommand> FtpCommand::makeFolder(const QUrl& url, const FtpCredentials& credentials) {
    return std::unique_ptr<FtpCommand>(new FtpCommand(url, "MKD", credentials));
}

void FtpCommand::streamHandleEvent(FtpStream&, StreamEvent event) {
    if (event != StreamEvent::EndEncountered && event != StreamEvent::ErrorOccurred)
        return;
    if (onFinished)
        onFinished(event == StreamEvent::EndEncountered);
}

} // namespace ftp
