/*
 * Reads and writes the single FTP server's settings. The title, host, login, display name and
 * tested flag live in the standard settings store, and the password lives in the keychain.
 * Password reads and writes are asynchronous and report through callbacks tied to an owner object.
 * save writes the plain values at once, clears the tested flag when anything changed, then hands
 * the password to the keychain; setTested later records the test's result.
 */
#include "FTP/FtpServerSettings.h"

#include "common/Names.h"

#include "foundation/Keychain.h"
#include "foundation/SettingsStore.h"

using fnd::SettingsStore;

QString FtpServerSettings::title() {
    return SettingsStore::standard().stringForKey(Setting::ftpTitle);
}

QString FtpServerSettings::host() {
    return SettingsStore::standard().stringForKey(Setting::ftpHost);
}

QString FtpServerSettings::userName() {
    return SettingsStore::standard().stringForKey(Setting::ftpUserName);
}

QString FtpServerSettings::displayName() {
    const QString name = SettingsStore::standard().stringForKey(Setting::ftpHostName);
    // A blank or whitespace-only owner name falls back to the host text.
    return name.trimmed().isEmpty() ? host() : name;
}

bool FtpServerSettings::isTested() {
    return SettingsStore::standard().boolForKey(Setting::ftpSuccess);
}

void FtpServerSettings::loadPassword(
    QObject* owner, std::function<void(const QString& password, const QString& error)> done) {
    fnd::Keychain::get(Secret::ftpPassword, owner,
                       [done = std::move(done)](const fnd::Keychain::Result& result) {
                           // A missing value arrives as an empty password.
                           done(result.value.value_or(QString()), result.error);
                       });
}

void FtpServerSettings::loadCredentials(
    QObject* owner, std::function<void(const ftp::FtpCredentials& credentials, const QString& error)> done) {
    loadPassword(owner, [done = std::move(done)](const QString& password, const QString& error) {
        // The user name is read when the password arrives, not when the call is made.
        done(ftp::FtpCredentials{userName(), password}, error);
    });
}

void FtpServerSettings::save(const QString& title, const QString& host, const QString& userName,
                             const std::optional<QString>& password, const QString& oldPassword,
                             QObject* owner, std::function<void(const QString& error)> done) {
    auto& settings = SettingsStore::standard();
    // Compared before anything is written; when no password is given, the password is not
    // compared.
    const bool changed = title != FtpServerSettings::title() || host != FtpServerSettings::host() ||
                         userName != FtpServerSettings::userName() || (password && *password != oldPassword);
    settings.setString(Setting::ftpTitle, title);
    settings.setString(Setting::ftpHost, host);
    settings.setString(Setting::ftpUserName, userName);
    if (changed)
        settings.setBool(Setting::ftpSuccess, false);
    settings.synchronize();

    if (!password)
        done(QString());
    // Never an empty secret: no password is no item.
    else if (password->isEmpty())
        fnd::Keychain::remove(Secret::ftpPassword, owner, std::move(done));
    else
        fnd::Keychain::set(Secret::ftpPassword, *password, owner, std::move(done));
}

void FtpServerSettings::setTested(bool tested) {
    auto& settings = SettingsStore::standard();
    settings.setBool(Setting::ftpSuccess, tested);
    settings.synchronize();
}

void FtpServerSettings::noteOwnerName(const QString& owner) {
    // Blank names are ignored, so the last non-blank owner name stays.
    if (owner.trimmed().isEmpty())
        return;
    auto& settings = SettingsStore::standard();
    settings.setString(Setting::ftpHostName, owner);
    settings.synchronize();
}
