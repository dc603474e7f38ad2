#pragma once
// The plain side of the FTP workloads: curl against the same local server.
#include "PyFtpServer.h"
#include "StallInputs.h"

namespace stalls {

// curl with `arguments` on `name` at the server, logged in as its user: seconds, or -1.
inline double curlFtp(const PyFtpServer& server, const QString& name, const QStringList& arguments) {
    const QString user = QStringLiteral("%1:%2").arg(QLatin1String(PyFtpServer::userName),
                                                     QLatin1String(PyFtpServer::password));
    return timed(QStringLiteral("curl"),
                 QStringList{QStringLiteral("-sS"), QStringLiteral("--user"), user} + arguments +
                     QStringList{QStringLiteral("ftp://127.0.0.1:%1/%2").arg(server.port()).arg(name)});
}

} // namespace stalls
