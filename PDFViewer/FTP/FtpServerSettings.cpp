#include "FTP/FtpServerSettings.h"

#include "foundation/Keychain.h"
#include "foundation/SettingsStore.h"

using fnd::SettingsStore;

namespace {
const QString kTitle = QStringLiteral("ftpTitle");
const QString kHost = QStringLiteral("ftpHost");
const QString kUserName = QStringLiteral("ftpUserName");
const QString kHostName = QStringLiteral("ftpHostName");
const QString kSuccess = QStringLiteral("ftpSuccess");
const QString kPassword = QStringLiteral("ftpPassword");
} // namespace

QString FtpServerSettings::title() {
    return SettingsStore::standard().stringForKey(kTitle);
}

QString FtpServerSettings::host() {
    return SettingsStore::standard().stringForKey(kHost);
}

QString FtpServerSettings::userName() {
    return SettingsStore::standard().stringForKey(kUserName);
}

QString FtpServerSettings::displayName() {
    const QString name = SettingsStore::standard().stringForKey(kHostName);
    return name.trimmed().isEmpty() ? host() : name;
}

bool FtpServerSettings::isTested() {
    return SettingsStore::standard().boolForKey(kSuccess);
}

void FtpServerSettings::loadPassword(
    QObject* owner, std::function<void(const QString& password, const QString& error)> done) {
    fnd::Keychain::get(kPassword, owner, [done = std::move(done)](const fnd::Keychain::Result& result) {
        done(result.value.value_or(QString()), result.error);
    });
}

void FtpServerSettings::loadCredentials(
    QObject* owner, std::function<void(const ftp::FtpCredentials& credentials, const QString& error)> done) {
    loadPassword(owner, [done = std::move(done)](const QString& password, const QString& error) {
        done(ftp::FtpCredentials{userName(), password}, error);
    });
}

void FtpServerSettings::save(const QString& title, const QString& host, const QString& userName,
                             const QString& password, const QString& oldPassword, QObject* owner,
                             std::function<void(const QString& error)> done) {
    auto& settings = SettingsStore::standard();
    const bool changed = title != FtpServerSettings::title() || host != FtpServerSettings::host() ||
                         userName != FtpServerSettings::userName() || password != oldPassword;
    settings.setString(kTitle, title);
    settings.setString(kHost, host);
    settings.setString(kUserName, userName);
    if (changed)
        settings.setBool(kSuccess, false);
    settings.synchronize();

    // Never an empty secret: no password is no item.
    if (password.isEmpty())
        fnd::Keychain::remove(kPassword, owner, std::move(done));
    else
        fnd::Keychain::set(kPassword, password, owner, std::move(done));
}

void FtpServerSettings::setTested(bool tested) {
    auto& settings = SettingsStore::standard();
    settings.setBool(kSuccess, tested);
    settings.synchronize();
}

void FtpServerSettings::noteOwnerName(const QString& owner) {
    if (owner.trimmed().isEmpty())
        return;
    auto& settings = SettingsStore::standard();
    settings.setString(kHostName, owner);
    settings.synchronize();
}
