/*
 * Builds and sends one DELE, RMD or MKD command. The factories pick the verb from the address.
 * start() splits the address into its parent folder and the item's last name, then hands both to
 * FtpControl. The reply stores the error and calls onFinished. A command starts at most once;
 * later calls return false.
 */
#include "ftp/FtpCommand.h"

#include "ftp/FtpControl.h"

namespace ftp {

FtpCommand::FtpCommand(const QUrl& url, const QByteArray& verb, const FtpCredentials& credentials)
    : m_url(url), m_verb(verb), m_credentials(credentials) {}

std::unique_ptr<FtpCommand> FtpCommand::removeItem(const QUrl& url, const FtpCredentials& credentials) {
    // A trailing slash marks a folder: "/a/b/" sends RMD, "/a/b" sends DELE.
    const bool folder = url.path().endsWith(QLatin1Char('/'));
    return std::unique_ptr<FtpCommand>(new FtpCommand(url, folder ? "RMD" : "DELE", credentials));
}

std::unique_ptr<FtpCommand> FtpCommand::makeFolder(const QUrl& url, const FtpCredentials& credentials) {
    return std::unique_ptr<FtpCommand>(new FtpCommand(url, "MKD", credentials));
}

bool FtpCommand::start() {
    if (m_started || !FtpStream::isUsableAddress(m_url))
        return false;
    // The command is sent from inside the item's parent folder and names the item alone:
    // right whatever folder a reused connection was left in.
    QString encoded = m_url.path(QUrl::FullyEncoded);
    // Trailing slashes go first, so "/a/b/" gives slash at 2, name "b" and parent "/a/".
    while (encoded.endsWith(QLatin1Char('/')))
        encoded.chop(1);
    const qsizetype slash = encoded.lastIndexOf(QLatin1Char('/'));
    const QByteArray name = QByteArray::fromPercentEncoding(encoded.mid(slash + 1).toLatin1());
    // An empty, "." or ".." name would act on the parent folder itself or outside it, so it is
    // refused before anything is sent.
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    QUrl parent = m_url;
    // A path with no slash at all takes the root as its parent.
    parent.setPath(slash < 0 ? QStringLiteral("/") : encoded.left(slash + 1), QUrl::TolerantMode);
    m_started = true;
    // This command is the context, so a command destroyed before the reply never has its lambda
    // run.
    FtpControl::send(this, parent, m_verb + ' ' + name, m_credentials, [this](const FtpControlReply& reply) {
        m_error = reply.error;
        if (onFinished)
            onFinished(reply.ok());
    });
    return true;
}

} // namespace ftp
