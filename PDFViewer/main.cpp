#include "foundation/Device.h"
#include "foundation/Paths.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pagewick"));
    QApplication::setOrganizationName(QStringLiteral("Pagewick"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pagewick — document reader and file manager"));
    parser.addHelpOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Application home folder."), QStringLiteral("DIR"));
    QCommandLineOption deviceOption(QStringLiteral("device"), QStringLiteral("ipad, iphone or iphone-568h."),
                                    QStringLiteral("FAMILY"), QStringLiteral("ipad"));
    parser.addOption(homeOption);
    parser.addOption(deviceOption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Files to import."), QStringLiteral("[FILE...]"));
    parser.process(app);

    if (!fnd::Device::configure(parser.value(deviceOption))) {
        std::fprintf(stderr, "pagewick: unknown device \"%s\" (ipad, iphone or iphone-568h)\n",
                     qPrintable(parser.value(deviceOption)));
        return 2;
    }
    const QString home = parser.isSet(homeOption) ? parser.value(homeOption) : fnd::Paths::defaultHome();
    if (!fnd::Paths::setHome(home)) {
        std::fprintf(stderr, "pagewick: cannot use \"%s\" as home\n", qPrintable(home));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pagewick"));
    window.setFixedSize(fnd::Device::bounds());
    window.show();
    return app.exec();
}
