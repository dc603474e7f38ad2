#pragma once
#include "ftp/FtpStream.h"

#include <functional>
#include <memory>

namespace ftp {

// One command on the server with its outcome: removing a file, or an empty
// folder when the address ends in "/", or making a folder. The answer arrives
// through onFinished on the GUI thread; destroying the command abandons it.
class FtpCommand : public FtpStream, private FtpStreamDelegate {
    Q_OBJECT
  public:
    // `ok`: the server confirmed. On failure, streamError() tells why.
    std::function<void(bool ok)> onFinished;

    static std::unique_ptr<FtpCommand> removeItem(const QUrl& url, const FtpCredentials& credentials);
    static std::unique_ptr<FtpCommand> makeFolder(const QUrl& url, const FtpCredentials& credentials);

    // Sends it. false when the address is unusable (then onFinished is not called).
    bool start() { return open(); }

  private:
    FtpCommand(const QUrl& url, const QByteArray& verb, const FtpCredentials& credentials);
    void streamHandleEvent(FtpStream& stream, StreamEvent event) override;
};

} // namespace ftp
