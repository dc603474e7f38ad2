/*
 * Runs an end-to-end check of the library's web page in a real browser. A library is built with
 * files, nested and empty folders, a private folder and an awkwardly named file, and then served
 * on loopback. A Python WebDriver script is driven against it with command-line flags that say
 * what to expect, upload, download, delete and keep. Its merged output and exit code are checked
 * together with the files left on disk. The test skips itself when the browser, the driver or the
 * selenium module is absent.
 */
#include "Wi-Fi/LanshelfFileService.h"
#include "support/PagewickTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The page in a real browser: headless Chromium driven through WebDriver against the
// service on loopback. Skipped where the browser or its driver are not installed.
class BrowserSessionTest : public PagewickTest {};

TEST_F(BrowserSessionTest, PageListsUploadsDownloadsAndDeletes) {
    const QString script = QStringLiteral(QT_TESTCASE_SOURCEDIR "/PDFViewer/Wi-Fi/browser_session.py");
    // The distribution's interpreter, where python3-selenium is installed.
    const QString python =
        QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // The selenium probe runs the same interpreter that later runs the script, so a skip here
    // means the script could not have run either.
    if (!QFile::exists("/usr/bin/chromium") || !QFile::exists("/usr/bin/chromedriver") ||
        QProcess::execute(python, {"-c", "import selenium"}) != 0)
        GTEST_SKIP() << "chromium, chromium-driver or python3-selenium missing";

    // The exact bytes of this 50000-byte-padded report are compared with the downloaded copy at
    // the end.
    const QByteArray report = "%PDF-1.4 report " + QByteArray(50000, 'r');
    makeFile(documents() + "/report.pdf", report);
    makeFile(documents() + "/old notes.txt", QByteArray("old"));
    makeFile(documents() + "/Notes/Tom's \\list.pdf", QByteArray("t"));
    // This file lives under .Private, which must stay off the page: the end checks that the file
    // survives and that its name never shows in the script's output.
    makeFile(documents() + "/.Private/hidden.pdf", QByteArray("h"));
    makeFolder(documents() + "/Empty folder");
    makeFile(documents() + "/Backup/saved.pdf", QByteArray("b"));
    // A name written to break out of the list format and into the page.
    const QString hostile = QStringLiteral("x\\', 'id':7},{'name':'<img src=q onerror=alert(1)>.txt");
    makeFile(documents() + "/" + hostile, QByteArray("h"));
    const QString toUpload =
        makeFile(home() + "/outside/upload me.txt", QByteArray("fresh from the browser"));
    const QString downloads = makeFolder(home() + "/downloads");
    const QString late = makeFile(home() + "/outside/late.txt", QByteArray("from the browser, too late"));

    // The port given is 0, so the real port is read back from listeningPort() to build the
    // script's URL.
    LanshelfFileService service(quint16(0));
    service.server().setPublisher(nullptr);
    service.server().setTemporaryFolder(makeFolder(home() + "/uploads"));
    ASSERT_TRUE(service.start());

    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(python, {script,
                           "--url",
                           QStringLiteral("http://127.0.0.1:%1/").arg(service.server().listeningPort()),
                           "--expect",
                           "report.pdf",
                           "--expect",
                           "Notes",
                           "--expect",
                           hostile,
                           "--expect-folder",
                           "Empty folder",
                           "--upload",
                           toUpload,
                           "--download",
                           "report.pdf",
                           "--download-dir",
                           downloads,
                           "--delete",
                           "old notes.txt",
                           "--kept",
                           "Backup",
                           "--refused-upload",
                           late,
                           "--appear",
                           documents() + "/late.txt",
                           "--screenshot",
                           QDir::currentPath() + "/screenshots/wifi-page-upload-outcomes.png"});
    // qWaitFor keeps the event loop turning for up to 180 seconds, which lets the service in this
    // process answer the browser while the test waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 180000));
    // With merged channels, stdout and stderr come back as one text. That text serves both as the
    // failure message and as the content checked below.
    const QString output = QString::fromUtf8(browser.readAll());
    ASSERT_EQ(browser.exitCode(), 0) << output.toStdString();

    EXPECT_EQ(readFile(documents() + "/upload me.txt"), "fresh from the browser");
    // The name taken after the page loaded: the page said so, and the library kept its own file.
    EXPECT_TRUE(output.contains("refused: Not stored")) << output.toStdString();
    EXPECT_EQ(readFile(documents() + "/late.txt"), "appeared later");
    EXPECT_EQ(readFile(downloads + "/report.pdf"), report);
    EXPECT_FALSE(QFile::exists(documents() + "/old notes.txt"));
    EXPECT_TRUE(QFile::exists(documents() + "/.Private/hidden.pdf"));
    // Only the output is searched, so this shows the private file never reached what the browser
    // saw, while the line above shows it was not deleted.
    EXPECT_FALSE(output.contains("hidden.pdf")) << output.toStdString();
    EXPECT_TRUE(output.contains("Notes")) << output.toStdString();
}
