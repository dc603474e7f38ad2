/*
 * Starts the application. It picks the media backend, makes sure of a UTF-8 character type and
 * reads the command line. It then configures the device family, the home folder and the iCloud
 * folder. Last, it either hands the given files to an instance already running for that home or
 * starts a new instance that listens for later launches.
 */
#include "foundation/Device.h"
#include "foundation/Paths.h"
#include "foundation/Utf8Locale.h"
#include "media/MediaBackend.h"
#include "shell/MTAppDelegate.h"
#include "ui/Application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    media::MediaBackend::select(); // before anything touches Qt Multimedia
    QApplication app(argc, argv);
    // Started without a UTF-8 locale (LANG unset) names would not convert: the character
    // type is UTF-8 whatever the session says.
    if (!fnd::Utf8Locale::ensureCharacterType())
        std::fprintf(stderr, "pagewick: no UTF-8 locale is available; names outside ASCII may be lost\n");
    QApplication::setApplicationName(QStringLiteral("Pagewick"));
    QApplication::setOrganizationName(QStringLiteral("Pagewick"));
    QApplication::setDesktopFileName(QStringLiteral("pagewick"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pagewick — document reader and file manager"));
    parser.addHelpOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Application home folder."),
                                  QStringLiteral("DIR"));
    QCommandLineOption deviceOption(QStringLiteral("device"), QStringLiteral("ipad, iphone or iphone-568h."),
                                    QStringLiteral("FAMILY"), QStringLiteral("ipad"));
    QCommandLineOption iCloudOption(
        QStringLiteral("icloud"), QStringLiteral("Folder that stands in for iCloud."), QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.addOption(deviceOption);
    parser.addOption(iCloudOption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Files to import."),
                                 QStringLiteral("[FILE...]"));
    parser.process(app);

    if (!fnd::Device::configure(parser.value(deviceOption))) {
        std::fprintf(stderr, "pagewick: unknown device \"%s\" (ipad, iphone or iphone-568h)\n",
                     qPrintable(parser.value(deviceOption)));
        // Exit status 2 marks an unknown device name, and 1 marks an unusable home folder.
        return 2;
    }
    const QString home = parser.isSet(homeOption) ? parser.value(homeOption) : fnd::Paths::defaultHome();
    if (!fnd::Paths::setHome(home)) {
        std::fprintf(stderr, "pagewick: cannot use \"%s\" as home\n", qPrintable(home));
        return 1;
    }
    // Called even when --icloud is absent, with an empty value.
    fnd::Paths::setICloudContainer(parser.value(iCloudOption));

    QList<QUrl> urls;
    for (const QString& arg : parser.positionalArguments())
        urls << QUrl::fromUserInput(arg, QDir::currentPath(), QUrl::AssumeLocalFile);

    // One running instance per home: a second launch hands its files over and ends.
    const QString instanceName =
        QStringLiteral("pagewick-") +
        QString::fromLatin1(
            QCryptographicHash::hash(fnd::Paths::home().toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // The name hashes the home path (the first 16 of the 40 hex digits of its SHA-1), so any home,
    // whatever its characters, gives a name of fixed length; exit status 0 means the files went to
    // the other instance.
    if (ui::Application::sendToRunningInstance(instanceName, urls))
        return 0;

    MTAppDelegate delegate;
    ui::Application application(delegate);
    application.listenForOtherInstances(instanceName);
    // launch receives the same URLs that would otherwise have been sent to another instance.
    application.launch(urls);
    return app.exec();
}
