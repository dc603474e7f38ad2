/*
 * Starts the test FTP server and writes its host, user name, display name and success flag into
 * the standard settings. The password goes into the keychain, so the application treats the server
 * as one that is already set up.
 */
#include "support/FtpAppTest.h"

#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"

::testing::AssertionResult FtpAppTest::startServer() {
    // The settings stay untouched when the server fails to start.
    if (!server.start())
        return ::testing::AssertionFailure() << server.errorText().toStdString();
    auto& settings = fnd::SettingsStore::standard();
    settings.setString("ftpHost", server.hostText());
    settings.setString("ftpUserName", PyFtpServer::userName);
    settings.setString("ftpHostName", "ftpuser");
    settings.setBool("ftpSuccess", true);
    if (!fnd::Keychain::set("ftpPassword", PyFtpServer::password))
        return ::testing::AssertionFailure() << "the password could not be stored";
    return ::testing::AssertionSuccess();
}

QString FtpAppTest::key(const char* k) {
    return fnd::Localized::string(QLatin1String(k));
}

QStringList FtpAppTest::names(const QList<ftp::FtpEntry>& entries) {
    QStringList result;
    for (const ftp::FtpEntry& e : entries)
        result << e.kCFFTPResourceName;
    return result;
}

bool FtpAppTest::credentialsAnswered() {
    // No outstanding keychain requests means every credential lookup has had its answer.
    return fnd::Keychain::pendingCount() == 0;
}
