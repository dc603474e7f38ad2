// The pagewick program itself: options, the home it prepares, and a second launch
// handing its files to the running one.
#include "support/PagewickTest.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

class ProgramTest : public PagewickTest {
  protected:
    // Resolves relative to the test binary's own directory, so the pagewick executable is expected
    // one level above it.
    static QString program() { return QCoreApplication::applicationDirPath() + "/../pagewick"; }
    // As from a minimal session: no UTF-8 locale.
    static QProcessEnvironment env() {
        // Starts from the full system environment so PATH and the like stay intact; offscreen lets
        // the GUI start with no display.
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        // With LANG gone and LC_ALL set to C, the accented file name handed over below has to
        // survive a non-UTF-8 locale.
        e.remove("LANG");
        e.insert("LC_ALL", "C");
        return e;
    }
};

TEST_F(ProgramTest, RefusesAnUnknownDevice) {
    QProcess p;
    p.setProcessEnvironment(env());
    p.start(program(), {"--home", home() + "/h", "--device", "android"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Exit code 2 together with the stderr text shows the option itself was rejected, not that the
    // program crashed or failed to start.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("unknown device"));
}

TEST_F(ProgramTest, PreparesItsHomeAndTakesFilesFromASecondLaunch) {
    const QString appHome = home() + "/fresh home";
    QProcess first;
    first.setProcessEnvironment(env());
    first.start(program(), {"--home", appHome, "--device", "iphone"});
    ASSERT_TRUE(first.waitForStarted());
    // The bundled PDF appearing is the sign that the home has been prepared; the space in "fresh
    // home" makes sure paths with spaces work.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(appHome + "/Documents/Getting Started.pdf").exists(); }, 30000));
    for (const char* rel : {"Documents/.Private", "Documents/Recents", "Library/Preferences/settings.json"})
        EXPECT_TRUE(QFileInfo::exists(appHome + "/" + rel)) << rel;

    const QString handed =
        makeFile(home() + QString::fromUtf8("/outside/Lettre d’été.txt"), QByteArray("hello"));
    QProcess second;
    second.setProcessEnvironment(env());
    // No --device here and a bare file argument: the second launch must hand the file to the
    // running first process and then exit 0, and the first process does the import.
    second.start(program(), {"--home", appHome, handed});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo(appHome + QString::fromUtf8("/Documents/Imported Docs/Lettre d’été.txt"))
                .exists();
        },
        30000));
    EXPECT_TRUE(QFileInfo(handed).exists()) << "the handed-over file stays where it was";
    // The first process keeps running until it is told to stop.
    first.terminate();
    first.waitForFinished(10000);
}
