#pragma once
#include "ftp/FtpCredentials.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The one configured FTP server as the FTP screens keep it: title, host and login in
// the settings store, the password only in the credential store ("ftpPassword", with
// the store's fallback to a plain value an earlier installation left).
class FtpServerSettings {
  public:
    static QString title();    // "ftpTitle"
    static QString host();     // "ftpHost"
    static QString userName(); // "ftpUserName"
    // "ftpHostName": the owner name the last test listed; the host text when blank.
    static QString displayName();
    // "ftpSuccess": the last connection test passed.
    static bool isTested();

    // The password. `done` gets it with an empty error, or an empty password and the
    // store's message. Runs only while `owner` lives.
    static void loadPassword(QObject* owner,
                             std::function<void(const QString& password, const QString& error)> done);
    // The stored log-in for browsing: the stored user name with the stored password.
    static void
    loadCredentials(QObject* owner,
                    std::function<void(const ftp::FtpCredentials& credentials, const QString& error)> done);

    // Saves what the form holds. Values that differ from the stored ones (`oldPassword`
    // is the password the form was filled with) mark the server as untested until a
    // test passes. An empty password removes the stored one; none leaves it as stored.
    // `done` gets the store's error text, empty on success.
    static void save(const QString& title, const QString& host, const QString& userName,
                     const std::optional<QString>& password, const QString& oldPassword, QObject* owner,
                     std::function<void(const QString& error)> done);
    // The test's results.
    static void setTested(bool tested);
    // Keeps a non-empty owner name as the server's display name.
    static void noteOwnerName(const QString& owner);
};
