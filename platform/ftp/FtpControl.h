#pragma once
#include "ftp/FtpCredentials.h"
#include "ftp/FtpStream.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

namespace ftp {

// What the server answered a command.
struct FtpControlReply {
    FtpStreamError error; // curlCode 0: the server confirmed
    QByteArray lastReply; // the server's last reply line
    bool ok() const { return error.curlCode == 0; }
};

// Commands that wait for the server's reply on the control connection (PWD, DELE, RMD,
// MKD). curl waits for such a reply without returning to the event loop, so they run on a
// worker thread, on one logged-in connection kept between them: a server that is slow to
// answer, or never does, never holds up the GUI.
class FtpControl {
  public:
    // Changes into `folder` and sends `command` there. `done` runs on `context`'s thread,
    // only while `context` lives.
    static void send(QObject* context, const QUrl& folder, const QByteArray& command,
                     const FtpCredentials& credentials,
                     std::function<void(const FtpControlReply& reply)> done);
};

} // namespace ftp
