/*
 * Sends PWD through FtpControl and turns a "257" reply into the server's path. Each call stamps a
 * new generation number; a reply reaches `done` only if no later resolve() or cancel() has raised
 * the number since. The failure to get a path is logged either way.
 */
#include "ftp/FtpFolderResolver.h"

#include "ftp/FtpControl.h"

namespace ftp {

void FtpFolderResolver::resolve(const QUrl& folder, std::function<void(std::optional<QByteArray>)> done) {
    FtpControl::send(
        this, folder, "PWD", m_credentials,
        [this, generation = ++m_generation, done = std::move(done)](const FtpControlReply& reply) {
            const std::optional<QByteArray> path = reply.ok() ? pathOfReply(reply.lastReply) : std::nullopt;
            if (!path)
                qInfo("ftp: no folder path from the server: %s", qPrintable(reply.error.reason()));
            // An outdated reply is dropped silently; it still took its turn on the shared
            // connection.
            if (generation == m_generation)
                done(path);
        });
}

std::optional<QByteArray> FtpFolderResolver::pathOfReply(const QByteArray& reply) {
    const qsizetype open = reply.indexOf('"');
    if (!reply.startsWith("257") || open < 0)
        return std::nullopt;
    QByteArray path;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        // A doubled quote stands for one quote: 257 "/a""b" gives /a"b.
        if (reply[i] != '"') {
            path += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            path += '"';
            ++i;
        } else {
            // The first single quote closes the path; an empty path counts as none.
            return path.isEmpty() ? std::nullopt : std::optional<QByteArray>(path);
        }
    }
    // A quote that never closes gives no path.
    return std::nullopt;
}

} // namespace ftp
