#include "PyFtpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

const char* kServerScript = R"PY(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, log_commands = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
authorizer.add_anonymous(root, perm="elr")

class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        if log_commands:
            shown = "PASS ***" if cmd == "PASS" else line
            sys.stdout.write("CMD " + shown + "\n")
            sys.stdout.flush()
        return super().pre_process_command(line, cmd, arg)

Handler.authorizer = authorizer
Handler.banner = "test server ready"
Handler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), Handler)
sys.stdout.write("PORT %d\n" % server.address[1])
sys.stdout.flush()
server.serve_forever(handle_exit=False)
)PY";

} // namespace

PyFtpServer::PyFtpServer(bool logCommands) : m_logCommands(logCommands) {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
}

PyFtpServer::~PyFtpServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PyFtpServer::start(int timeoutMs) {
    // The system interpreter: pyftpdlib comes as a Debian package.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(kServerScript), m_root.path(),
                     QString::fromLatin1(userName), QString::fromLatin1(password),
                     m_logCommands ? QStringLiteral("1") : QStringLiteral("0")});
    QDeadlineTimer deadline(timeoutMs);
    while (m_port == 0 && !deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(100);
        readOutput();
    }
    if (m_port == 0)
        m_error = QString::fromUtf8(m_process.readAllStandardError());
    return m_port != 0;
}

QString PyFtpServer::hostText(const QString& path) const {
    QString text = QStringLiteral("127.0.0.1:%1").arg(m_port);
    if (!path.isEmpty())
        text += QLatin1Char('/') + path;
    return text;
}

QStringList PyFtpServer::commands() {
    readOutput();
    return m_commands;
}

void PyFtpServer::readOutput() {
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.first(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (line.startsWith(QLatin1String("PORT ")))
            m_port = line.mid(5).toInt();
        else if (line.startsWith(QLatin1String("CMD ")))
            m_commands.append(line.mid(4));
    }
}
