#pragma once
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real FTP server (Debian's pyftpdlib) in a child process on 127.0.0.1 with a
// free port and a temporary root. It has one user with a password (full rights)
// and an anonymous user (read only), both rooted at root().
class PyFtpServer {
  public:
    static constexpr const char* userName = "reader";
    static constexpr const char* password = "s3cret-pass";

    // `logCommands`: keep the command lines the server receives (PASS masked).
    explicit PyFtpServer(bool logCommands = true);
    ~PyFtpServer();
    PyFtpServer(const PyFtpServer&) = delete;
    PyFtpServer& operator=(const PyFtpServer&) = delete;

    // Server behaviours a hostile or failing server shows, set before start().
    struct Quirks {
        bool dotEntries = false;     // listings start with "." and ".."
        QStringList refuse;          // names whose RMD, DELE, MKD and STOR are refused
        QString dropDuringRead;      // a file name whose download ends with the server gone
        QString breakDuringWrite;    // a file name whose upload breaks off after its first chunk
        bool linksAsFolders = false; // links are listed as what they point at
        bool resolvePwd = false;     // the working folder (PWD) is the real one, links resolved
        QStringList dribble;         // folder or file names whose listing or download dribbles
        // Raw lines put into the listing of a folder ("/docs"), after its first real line.
        QHash<QString, QList<QByteArray>> extraLines;
    };
    Quirks quirks;

    // Starts the server and waits (bounded) until it listens.
    bool start(int timeoutMs = 15000);
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    // "127.0.0.1:port" followed by an optional path, as the user would type it.
    QString hostText(const QString& path = {}) const;
    QString errorText() const { return m_error; }
    bool isRunning() const;
    // Ends the server at once, as a machine that goes away.
    void stop();
    // Command lines received so far, in order ("USER reader", "PASS ***", "LIST", ...).
    QStringList commands();

  private:
    void readOutput();
    QString quirksJson() const;

    QTemporaryDir m_root;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_commands;
    QString m_error;
    int m_port = 0;
    bool m_logCommands = true;
};
