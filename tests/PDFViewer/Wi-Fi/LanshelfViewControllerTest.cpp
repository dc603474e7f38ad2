/*
 * Drives the Wi-Fi sharing screen through the app harness and checks that its file service answers
 * HTTP only while that screen is on top and the application is active. Each test opens the screen
 * from the root list, reads the port the service actually bound, and probes that port with
 * HttpTestClient, where a status of 0 means nothing answered. The fixture sets the port variable
 * to 0 and installs the service hook before launch, then starts capturing the log only after
 * launch. As a result, log checks see only what opening the screen wrote. Other tests cover a port
 * already taken, the rotation lock and the layout on each device family.
 */
#include "Wi-Fi/LanshelfViewController.h"
#include "Wi-Fi/LanshelfFileService.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "support/AppHarness.h"
#include "support/HttpTestClient.h"
#include "ui/Label.h"

#include <QDir>
#include <QTcpServer>

namespace {

class LanshelfScreenTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // With 0 the system picks the port, so a restarted service may land on a different one.
        // That is why the tests read listeningPort again after each restart instead of reusing the
        // first value.
        qputenv("PAGEWICK_WIFI_PORT", "0");
        // The hook runs on each service the controller makes and removes its publisher. It is set
        // before launch so that no service can be made without it, and it is cleared in TearDown
        // so it does not outlive the fixture.
        LanshelfViewController::onServiceMade = [](LanshelfFileService& s) {
            s.server().setPublisher(nullptr);
        };
        launch();
        // Capture starts after launch, so start-up lines never reach the log. The taken-port test
        // relies on this when it expects exactly one start error.
        fnd::Log::setCapture(&log);
    }
    void TearDown() override {
        // The capture points at the member log, so it is dropped before the harness tears the
        // application down and before the fixture, and the list with it, is destroyed.
        fnd::Log::setCapture(nullptr);
        AppTest::TearDown();
        LanshelfViewController::onServiceMade = nullptr;
        qunsetenv("PAGEWICK_WIFI_PORT");
    }
    // Taps the Wi-Fi option and returns the screen now on top, which must also be the controller
    // the root list holds. The first test expects that held pointer to become null once the popped
    // screen is deleted.
    LanshelfViewController& open() {
        rootList().WiFiSharingOption();
        auto* screen = qobject_cast<LanshelfViewController*>(nav().topViewController());
        EXPECT_NE(screen, nullptr);
        EXPECT_EQ(screen, rootList().lanshelfController());
        return *screen;
    }
    static QString expectedAddress(quint16 port) {
        // Built from the same host name and port that the service uses, so the check does not
        // depend on the machine running the test.
        return LanshelfFileService::addressLine(net::EmbeddedWebServer::hostName(), port);
    }
    QStringList log;
};

} // namespace

TEST_F(LanshelfScreenTest, ServesOnlyWhileShownAndLeavesAfterYes) {
    makeFile(documents() + "/report.pdf", 64);
    LanshelfViewController& screen = open();
    ASSERT_TRUE(screen.service()->isRunning());
    // Read from the running server rather than from the variable, because the fixture asked for
    // port 0.
    const quint16 port = screen.service()->server().listeningPort();
    EXPECT_EQ(screen.title(), fnd::Localized::string("wifi_bartitle"));
    EXPECT_TRUE(screen.navigationItem().hidesBackButton());
    EXPECT_EQ(screen.urlLabel->text(), expectedAddress(port));
    EXPECT_EQ(screen.lblWiFi->text(), fnd::Localized::string("wifi_subtitle"));
    EXPECT_EQ(screen.lblText->text(), fnd::Localized::string("wifi_urlText"));
    EXPECT_TRUE(screen.fileList().contains("report.pdf"));

    // The listing must name the file created before the screen opened, and the download that
    // follows must return all 64 bytes.
    const HttpTestReply listed = HttpTestClient(port).get("/files");
    EXPECT_EQ(listed.status, 200);
    EXPECT_TRUE(listed.body.contains("'name':'report.pdf'")) << listed.body.toStdString();
    EXPECT_EQ(HttpTestClient(port).get("/files/report.pdf").body.size(), 64);

    // Covered by a modal screen, it stops serving and clears the address; back on top it serves again.
    rootList().getTheDownloadList();
    EXPECT_FALSE(screen.service()->isRunning());
    EXPECT_TRUE(screen.urlLabel->text().isEmpty());
    // A status of 0 means no HTTP answer came back, which shows the old port is really closed and
    // not just missing from the label.
    EXPECT_EQ(HttpTestClient(port).get("/files").status, 0);
    driver().topScreen()->dismissViewControllerAnimated(false);
    ASSERT_TRUE(screen.service()->isRunning());
    // The restarted service may be bound to another port, so the later requests use this one.
    const quint16 again = screen.service()->server().listeningPort();
    EXPECT_EQ(HttpTestClient(again).get("/files").status, 200);

    // "No" keeps the screen; "Yes" pops it and the server is gone.
    ASSERT_TRUE(driver().tapBarButton(screen.navigationItem().leftBarButtonItem()->displayTitle()));
    // Tapping the left bar button by its shown title, as a user closes the screen, must raise this
    // confirmation alert rather than pop the screen at once.
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("alert_Attention"));
    EXPECT_EQ(UiDriver::alert()->message(), fnd::Localized::string("wifi_alert_message"));
    EXPECT_EQ(UiDriver::alert()->buttonTitles(),
              QStringList({fnd::Localized::string("alert_btnNo"), fnd::Localized::string("alert_btnYes")}));
    // Button 0 is No, in the order checked above. The screen stays on top and keeps serving on the
    // same port.
    ASSERT_TRUE(UiDriver::tapAlert(0));
    EXPECT_EQ(nav().topViewController(), &screen);
    EXPECT_EQ(HttpTestClient(again).get("/files").status, 200);

    // Calling the close handler directly raises the same alert, and button 1 is Yes.
    screen.closeButtonTapped();
    ASSERT_TRUE(UiDriver::tapAlert(1));
    EXPECT_EQ(nav().topViewController(), &rootList());
    // Deletion is deferred, so the root list's pointer is expected to clear only after pending
    // deletes have run.
    UiDriver::flushDeletes();
    EXPECT_TRUE(rootList().lanshelfController() == nullptr);
    EXPECT_EQ(HttpTestClient(again).get("/files").status, 0);
}

TEST_F(LanshelfScreenTest, EachOpeningIsAFreshScreenWithAFreshList) {
    LanshelfViewController& first = open();
    EXPECT_FALSE(first.fileList().contains("later.txt"));
    makeFile(documents() + "/later.txt", 3);
    // The list was built when the screen opened and is rebuilt only after uploads and deletes. A
    // file written straight into the folder therefore stays out of it.
    EXPECT_FALSE(first.fileList().contains("later.txt"))
        << "the list is rebuilt only after uploads and deletes";
    first.closeButtonTapped();
    ASSERT_TRUE(UiDriver::tapAlert(1));
    LanshelfViewController& second = open();
    // Closing with Yes discards the controller, so the next opening makes a new one whose list
    // includes the later file.
    EXPECT_NE(&second, &first);
    EXPECT_TRUE(second.fileList().contains("later.txt"));
}

TEST_F(LanshelfScreenTest, ATakenPortShowsTheReasonAndNoAddress) {
    // Holds a port chosen by the system for the whole test, so the service cannot bind it.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    const QString port = QString::number(holder.serverPort());
    // Set after SetUp has already launched, so the service reads the variable when the screen
    // opens and starts it, not at launch.
    qputenv("PAGEWICK_WIFI_PORT", port.toLatin1());
    LanshelfViewController& screen = open();
    EXPECT_FALSE(screen.service()->isRunning());
    // Exactly one line is expected, because capture began after launch and the single start
    // attempt failed once.
    EXPECT_EQ(log.filter("Error starting HTTP Server: ").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(screen.urlLabel->text(), fnd::Localized::string("wifi_not_serving"));
    EXPECT_FALSE(screen.urlLabel->text().contains(port)) << "never an address where nothing listens";
    EXPECT_TRUE(screen.lblText->text().contains("Port " + port + " is in use by another program."))
        << screen.lblText->text().toStdString();
    // A start failure shows only in the screen's texts, and the screen stays on top.
    EXPECT_EQ(UiDriver::alert(), nullptr) << "no alert for a start failure";
    EXPECT_EQ(nav().topViewController(), &screen);

    // Once the port is free, showing the screen again serves and shows the address.
    holder.close();
    // With the port released, covering and then uncovering the screen starts the service again on
    // the same requested port, so the address carries that number.
    rootList().getTheDownloadList();
    driver().topScreen()->dismissViewControllerAnimated(false);
    ASSERT_TRUE(screen.service()->isRunning());
    EXPECT_EQ(screen.urlLabel->text(), expectedAddress(port.toUShort()));
    EXPECT_EQ(screen.lblText->text(), fnd::Localized::string("wifi_urlText"));
}

TEST_F(LanshelfScreenTest, StopsServingInTheBackgroundAndServesAgainWhenActive) {
    LanshelfViewController& screen = open();
    ASSERT_TRUE(screen.service()->isRunning());
    app->enterBackground();
    EXPECT_FALSE(screen.service()->isRunning());
    EXPECT_TRUE(screen.urlLabel->text().isEmpty());
    // Probes whatever port the stopped server still reports, and nothing may answer there.
    EXPECT_EQ(HttpTestClient(screen.service()->server().listeningPort()).get("/files").status, 0);
    app->enterForeground();
    ASSERT_TRUE(screen.service()->isRunning());
    const quint16 port = screen.service()->server().listeningPort();
    EXPECT_EQ(screen.urlLabel->text(), expectedAddress(port));
    EXPECT_EQ(HttpTestClient(port).get("/files").status, 200);

    // Covered by another screen, it stays stopped when the application comes back.
    rootList().getTheDownloadList();
    app->enterBackground();
    app->enterForeground();
    EXPECT_FALSE(screen.service()->isRunning());
}

TEST_F(LanshelfScreenTest, TurnsWithTheDeviceUnlessOrientationIsLocked) {
    LanshelfViewController& screen = open();
    EXPECT_TRUE(screen.shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
    // Setting ORIENTATION to true locks rotation for this screen as well.
    fnd::SettingsStore::standard().setBool("ORIENTATION", true);
    EXPECT_FALSE(screen.shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
}

TEST_F(LanshelfScreenTest, LooksRightOnIPadAndIPhone) {
    // An optional folder for screenshots. When the variable is empty, no files are written.
    const QString shots = qEnvironmentVariable("PAGEWICK_SHOTS");
    for (const auto& [family, height, name] : {std::tuple{fnd::DeviceFamily::iPad, 1024, "ipad"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 568, "iphone"}}) {
        // The device family and height take effect on the next launch, so each pass quits,
        // configures and launches again.
        quit();
        useDevice(family, height);
        launch();
        LanshelfViewController& screen = open();
        QWidget& window = *delegate->window;
        // The address fits its line and the texts lie inside the window, one below the other.
        EXPECT_LE(screen.urlLabel->fontMetrics().horizontalAdvance(screen.urlLabel->text()),
                  screen.urlLabel->width() + 1)
            << name;
        const QRect subtitle = screen.lblWiFi->geometry(), text = screen.lblText->geometry();
        // In QRect, bottom is the last pixel row inside the rectangle. Being strictly less than
        // the next label's top therefore means the two labels do not overlap.
        EXPECT_LT(subtitle.bottom(), text.top()) << name;
        EXPECT_LE(text.bottom(), screen.view()->height()) << name;
        EXPECT_GT(text.height(), 0) << name;
        if (!shots.isEmpty()) {
            EXPECT_TRUE(UiDriver::screenshot(window, shots + "/wifi-" + name + ".png"));
        }
    }
}

// Saves the screen serving and not serving, on each family and both ways up
// (build/tests/screenshots), for a look by eye.
TEST_F(LanshelfScreenTest, ScreenshotsServingAndNotServing) {
    const QString dir = QDir::currentPath() + "/screenshots";
    // Keeps one port taken, so the not-serving passes fail to start in the same way as the
    // taken-port test.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    for (const auto& [family, height, name] : {std::tuple{fnd::DeviceFamily::iPad, 1024, "ipad"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 480, "iphone"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 568, "iphone-568h"}}) {
        for (const bool serving : {true, false}) {
            // Chosen before launch and open: 0 lets the service start, and the held port makes the
            // start fail.
            qputenv("PAGEWICK_WIFI_PORT", serving ? "0" : QByteArray::number(holder.serverPort()));
            quit();
            useDevice(family, height);
            launch();
            LanshelfViewController& screen = open();
            for (const auto orientation : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
                delegate->window->rotateTo(orientation);
                // Moves the test clock on, so anything the rotation scheduled runs before the
                // screenshot and the measurements.
                TestClock::advance(1);
                const QString shot =
                    QStringLiteral("%1/wifi-%2-%3-%4.png")
                        .arg(dir, name, orientation == fnd::Orientation::Portrait ? "portrait" : "landscape",
                             serving ? "serving" : "not-serving");
                EXPECT_TRUE(UiDriver::screenshot(*delegate->window, shot));
                // Every text lies inside the screen.
                EXPECT_LE(screen.lblText->geometry().bottom(), screen.view()->height()) << shot.toStdString();
                // One pixel of slack allows for rounding between the measured text width and the
                // label width.
                EXPECT_LE(screen.urlLabel->fontMetrics().horizontalAdvance(screen.urlLabel->text()),
                          screen.urlLabel->width() + 1)
                    << shot.toStdString();
            }
        }
    }
}
