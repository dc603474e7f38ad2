#pragma once
#include "ftp/FtpCredentials.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace ftp {

// Asks the server where a folder really is: changes into it and reads the working folder
// back (PWD), so a walk can tell a folder reached again, or one that lies outside what it
// walks, whatever names lead there. Sent through FtpControl: never holds up the GUI.
class FtpFolderResolver : public QObject {
    Q_OBJECT
  public:
    explicit FtpFolderResolver(const FtpCredentials& credentials, QObject* parent = nullptr)
        : QObject(parent), m_credentials(credentials) {}

    // `done` gets the path the server reports (its own bytes), or nullopt when the folder
    // cannot be entered or no path came back. Called on this object's thread, only while
    // it lives and no later question or cancel() came meanwhile.
    void resolve(const QUrl& folder, std::function<void(std::optional<QByteArray> path)> done);
    void cancel() { ++m_generation; }

    // The path of a "257" reply: the text between its quotes, "" standing for one quote.
    static std::optional<QByteArray> pathOfReply(const QByteArray& reply);

  private:
    FtpCredentials m_credentials;
    quint64 m_generation = 0;
};

} // namespace ftp
