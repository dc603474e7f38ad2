/*
 * Runs a pyftpdlib FTP server as a child python3 process for tests. start() passes an embedded
 * script the root folder, user, password, a logging flag and the quirks encoded as JSON. The
 * script binds port 0 and prints "PORT n" on standard output, and then prints "CMD line" for each
 * command it receives when logging is on. readOutput parses those lines into m_port and
 * m_commands, both while start() polls and whenever the readyRead signal fires. stop() and the
 * destructor kill the process.
 */
#include "PyFtpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The script reads argv[1..5] in the order start() passes them. Base64 extra lines are inserted
// after the first real listing line. Refused names get 550, or 553 for STOR. sendfile is turned
// off when a drop or dribble is set, so file reads pass through the wrapping objects.
const char* kServerScript = R"PY(
import base64, json, logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, log_commands = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
quirks = json.loads(sys.argv[5])
refused = set(quirks.get("refuse", []))
extra_lines = {folder: [base64.b64decode(line) for line in lines]
               for folder, lines in quirks.get("extraLines", {}).items()}
dribbled = set(quirks.get("dribble", []))

class DroppingFile:
    # Hands out one chunk, then the whole server goes away mid-transfer.
    def __init__(self, f):
        self.f, self.chunks = f, 0
    def read(self, size=-1):
        if self.chunks > 0:
            os._exit(0)
        self.chunks += 1
        return self.f.read(size)
    def __getattr__(self, name):
        return getattr(self.f, name)

class FailingFile:
    # Takes one chunk, then the transfer breaks off (the server stays up).
    def __init__(self, f):
        self.f, self.chunks = f, 0
    def write(self, data):
        if self.chunks > 0:
            raise OSError("transfer broken off")
        self.chunks += 1
        return self.f.write(data)
    def __getattr__(self, name):
        return getattr(self.f, name)

class FS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        if quirks.get("dots"):
            listing = [".", ".."] + list(listing)
        lines = list(super().format_list(basedir, listing, ignore_err))
        # Lines of the script go after the first real one.
        return iter(lines[:1] + extra_lines.get(self.fs2ftp(basedir), []) + lines[1:])
    def lstat(self, path):
        # A server that shows links as what they point at.
        return os.stat(path) if quirks.get("linksAsFolders") else super().lstat(path)
    def chdir(self, path):
        # A server whose working folder is the real one, links resolved.
        super().chdir(os.path.realpath(path) if quirks.get("resolvePwd") else path)
    def open(self, filename, mode):
        f = super().open(filename, mode)
        if "r" in mode and os.path.basename(filename) == quirks.get("drop"):
            return DroppingFile(f)
        if "w" in mode and os.path.basename(filename) == quirks.get("breakWrite"):
            return FailingFile(f)
        return f
class SlowDTP(DTPHandler):
    # Sends a dribbled listing or file one byte at a time, a tenth of a second apart.
    def send(self, data):
        if not getattr(self.cmd_channel, "dribbling", False):
            return super().send(data)
        sent = super().send(data[:1])
        self.del_channel()
        def resume():
            if not self._closed:
                self.add_channel(events=self.ioloop.WRITE)
        self.ioloop.call_later(0.1, resume, _errback=self.handle_error)
        return sent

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
    def refuses(self, path):
        return os.path.basename(path.rstrip("/")) in refused
    def ftp_RMD(self, path):
        return self.respond("550 Refused.") if self.refuses(path) else super().ftp_RMD(path)
    def ftp_DELE(self, path):
        return self.respond("550 Refused.") if self.refuses(path) else super().ftp_DELE(path)
    def ftp_MKD(self, path):
        return self.respond("550 Refused.") if self.refuses(path) else super().ftp_MKD(path)
    def ftp_STOR(self, path, *args):
        return self.respond("553 Refused.") if self.refuses(path) else super().ftp_STOR(path, *args)
    def ftp_LIST(self, path):
        self.dribbling = os.path.basename(path.rstrip("/")) in dribbled
        return super().ftp_LIST(path)
    def ftp_RETR(self, file):
        self.dribbling = os.path.basename(file) in dribbled
        return super().ftp_RETR(file)

Handler.authorizer = authorizer
Handler.abstracted_fs = FS
Handler.dtp_handler = SlowDTP
# Downloads that must break off or dribble go through the wrappers above.
Handler.use_sendfile = not quirks.get("drop") and not dribbled
Handler.banner = "test server ready"
Handler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), Handler)
sys.stdout.write("PORT %d\n" % server.address[1])
sys.stdout.flush()
server.serve_forever(handle_exit=False)
)PY";

} // namespace

PyFtpServer::PyFtpServer(bool logCommands) : m_logCommands(logCommands) {
    // Keeps standard error apart, so a failed start can report it in m_error without mixing it
    // into the PORT and CMD lines.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The process output is parsed whenever the event loop delivers it, not only during start() or
    // commands().
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
}

PyFtpServer::~PyFtpServer() {
    stop();
}

// Does nothing when the process is not running. Otherwise it kills the process and waits up to 5 s
// for it to end.
void PyFtpServer::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// The quirks are serialised here, so changes made after start() do not reach the running server.
bool PyFtpServer::start(int timeoutMs) {
    // The system interpreter: pyftpdlib comes as a Debian package.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(kServerScript), m_root.path(),
                     QString::fromLatin1(userName), QString::fromLatin1(password),
                     m_logCommands ? QStringLiteral("1") : QStringLiteral("0"), quirksJson()});
    QDeadlineTimer deadline(timeoutMs);
    // Polls in 100 ms slices until the PORT line has been read, the process has exited, or the
    // deadline passes.
    while (m_port == 0 && !deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(100);
        readOutput();
    }
    // Without a port, the script's standard error (for example a Python error) is kept for
    // errorText().
    if (m_port == 0)
        m_error = QString::fromUtf8(m_process.readAllStandardError());
    return m_port != 0;
}

// The keys match the names the script reads through quirks.get. Extra lines are sent as base64 so
// that arbitrary bytes survive the JSON text and the command-line argument.
QString PyFtpServer::quirksJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("dots"), quirks.dotEntries);
    object.insert(QStringLiteral("refuse"), QJsonArray::fromStringList(quirks.refuse));
    object.insert(QStringLiteral("drop"), quirks.dropDuringRead);
    object.insert(QStringLiteral("breakWrite"), quirks.breakDuringWrite);
    object.insert(QStringLiteral("linksAsFolders"), quirks.linksAsFolders);
    object.insert(QStringLiteral("resolvePwd"), quirks.resolvePwd);
    object.insert(QStringLiteral("dribble"), QJsonArray::fromStringList(quirks.dribble));
    QJsonObject extra;
    for (auto it = quirks.extraLines.cbegin(); it != quirks.extraLines.cend(); ++it) {
        QJsonArray lines;
        for (const QByteArray& line : it.value())
            lines.append(QString::fromLatin1(line.toBase64()));
        extra.insert(it.key(), lines);
    }
    object.insert(QStringLiteral("extraLines"), extra);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool PyFtpServer::isRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

QString PyFtpServer::hostText(const QString& path) const {
    QString text = QStringLiteral("127.0.0.1:%1").arg(m_port);
    if (!path.isEmpty())
        text += QLatin1Char('/') + path;
    return text;
}

QStringList PyFtpServer::commands() {
    // Reads first, so lines already written by the server but not yet signalled are included.
    readOutput();
    return m_commands;
}

void PyFtpServer::readOutput() {
    // Output can arrive split in the middle of a line, so bytes are collected in m_pending and
    // only complete lines are handled. For example, "PORT 40123\nCM" sets port 40123 and keeps
    // "CM" for the next read.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.first(end)).trimmed();
        m_pending.remove(0, end + 1);
        // Lines with any other prefix are dropped.
        if (line.startsWith(QLatin1String("PORT ")))
            m_port = line.mid(5).toInt();
        else if (line.startsWith(QLatin1String("CMD ")))
            m_commands.append(line.mid(4));
    }
}
