#pragma once
#include "ftp/FtpCredentials.h"
#include "ftp/FtpStream.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

namespace ftp {

// One command on the server with its outcome: removing a file, or an empty folder when
// the address ends in "/", or making a folder. It is sent from inside the item's parent
// folder and names the item alone; the server's answer is awaited on a worker (FtpControl)
// and arrives through onFinished on the GUI thread. Destroying the command abandons it.
class FtpCommand : public QObject {
    Q_OBJECT
  public:
    // `ok`: the server confirmed. On failure, streamError() tells why.
    std::function<void(bool ok)> onFinished;

    static std::unique_ptr<FtpCommand> removeItem(const QUrl& url, const FtpCredentials& credentials);
    static std::unique_ptr<FtpCommand> makeFolder(const QUrl& url, const FtpCredentials& credentials);

    // Sends it. false when the address is unusable (then onFinished is not called).
    bool start();
    const FtpStreamError& streamError() const { return m_error; }

  private:
    FtpCommand(const QUrl& url, const QByteArray& verb, const FtpCredentials& credentials);

    QUrl m_url;
    QByteArray m_verb;
    FtpCredentials m_credentials;
    FtpStreamError m_error;
    bool m_started = false;
};

} // namespace ftp
