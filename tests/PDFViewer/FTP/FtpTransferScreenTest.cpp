/*
 * Drives the FTP list, download, removal, folder-creation and upload screens against a test server
 * through the shared FtpAppTest fixture. SetUp gives the server per-file quirks for slow.bin,
 * b.bin, cut.bin and refused.txt before starting it, then seeds a 40000-byte a.pdf and a nested
 * docs tree and launches the app. Tests open the list screen with open(), which steps the virtual
 * clock past the listing delay and waits for the first listing. Runs are awaited with waitForRun,
 * which keeps advancing the clock while it polls. Results are read from the single alert through
 * saidOnce, from the files under documents() and server.root(), and from the screen's folder and
 * file arrays.
 */
#include "FTP/ListController.h"
#include "FTP/PastelistViewController.h"
#include "common/ThemedNavigationController.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "ftp/FtpTimeouts.h"
#include "ftp/NetworkManager.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/CloudTransferFlow.h"
#include "shell/TransferScreens.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/FtpAppTest.h"
#include "ui/BarButtonItem.h"
#include "ui/TextField.h"

#include <QDir>
#include <QFile>
#include <QTest>

using fnd::SettingsStore;

namespace {

class FtpTransferScreenTest : public FtpAppTest {
  protected:
    void SetUp() override {
        FtpAppTest::SetUp();
        // The quirks are keyed by file name and must be set before startServer. The download test
        // expects slow.bin and b.bin to stop answering and cut.bin to break off, and the upload
        // test expects refused.txt to get reply 553.
        server.quirks.dribble = {"slow.bin", "b.bin"};
        server.quirks.dropDuringRead = "cut.bin";
        server.quirks.refuse = {"refused.txt"};
        ASSERT_TRUE(startServer());
        const QString root = server.root();
        makeFile(root + "/a.pdf", QByteArray(40000, 'a'));
        makeFile(root + "/docs/inner.txt", QByteArray("inner"));
        makeFile(root + "/docs/sub/deep.txt", QByteArray("deep"));
        launch();
    }
    void TearDown() override {
        // A default-constructed value replaces any shortened timeouts a test set, so they do not
        // reach the next test.
        ftp::FtpTimeouts::setCurrent({});
        FtpAppTest::TearDown();
    }
    // The one alert on screen has these texts; it is then dismissed.
    static void saidOnce(const QString& title, const QString& message) {
        // Exactly one visible alert is required, so a run that reported twice fails here;
        // dismissing it clears the screen for the next step.
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1);
        ASSERT_NE(UiDriver::alert(), nullptr);
        EXPECT_EQ(UiDriver::alert()->title(), title);
        EXPECT_EQ(UiDriver::alert()->message(), message);
        ui::AlertView::dismissAll();
    }

    ListController* open() {
        // btnFtpClicked pushes the list screen. A null return lets callers stop with ASSERT_NE.
        rootList().btnFtpClicked();
        auto* screen = qobject_cast<ListController*>(nav().topViewController());
        if (!screen)
            return nullptr;
        // The first listing waits for kListingDelay on the virtual clock, so the clock is advanced
        // by that much before waiting for the listing.
        TestClock::advance(ListController::kListingDelay);
        waitForListing(screen);
        return screen;
    }
    // Until the screen's run is over; the virtual clock moves with it for the run's delays.
    static bool waitForRun(ListController* screen) {
        return QTest::qWaitFor(
            [&] {
                // Each poll moves the clock by 0.05 so delayed steps of the run can fire. The run
                // counts as over only when no keychain request is pending, no transfer run exists
                // and the screen is back to Listing.
                TestClock::advance(0.05);
                return fnd::Keychain::pendingCount() == 0 && !screen->transferRun() &&
                       screen->networkOperation == ListController::Listing;
            },
            kWaitMs);
    }
    // Section 0 searches the folders and any other section searches the files. It returns the
    // first index whose kCFFTPResourceName matches, or -1 when none does.
    static int rowOf(FtpFolderScreen* screen, int section, const QString& name) {
        const auto& list = section == 0 ? screen->arrDictFolder : screen->arrDictFiles;
        for (int i = 0; i < list.size(); ++i)
            if (list[i].kCFFTPResourceName == name)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(FtpTransferScreenTest, ATappedFileComesDownWithItsProgressAlert) {
    // An older 5-byte copy sits in the library; the download must replace it with the server's
    // 40000 bytes.
    makeFile(documents() + "/a.pdf", QByteArray("older"));
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    // LIST commands counted before the download and again after the clock moves 1.0, to show a
    // download triggers no relist.
    const int lists = int(server.commands().filter("LIST").size());
    UiDriver::tapRow(*top->tableView, {1, rowOf(top, 1, "a.pdf")});
    ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
    EXPECT_EQ(DisplayProbe::progressAlertTitle(), "Downloading\na.pdf");
    double last = 0;
    // Records the progress value while the alert shows. The last value seen must be 1.0, so the
    // alert reached completion before it closed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (DisplayProbe::progressAlertShowing())
                last = DisplayProbe::progressAlertValue();
            return !top->transferRun() && top->networkOperation == ListController::Listing;
        },
        kWaitMs));
    EXPECT_EQ(last, 1.0);
    EXPECT_FALSE(DisplayProbe::progressAlertShowing());
    EXPECT_EQ(readFile(documents() + "/a.pdf"), QByteArray(40000, 'a'));
    TestClock::advance(1.0);
    EXPECT_EQ(server.commands().filter("LIST").size(), lists) << "no relist after a download";
}

TEST_F(FtpTransferScreenTest, SelectionDownloadAndRemovalFromTheToolbar) {
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    // In editing mode the taps below select rows instead of opening them.
    top->Editing();
    UiDriver::tapRow(*top->tableView, {1, rowOf(top, 1, "a.pdf")});
    UiDriver::tapRow(*top->tableView, {0, rowOf(top, 0, "docs")});
    top->btnDownloadClicked();
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Scanning & DownloadingFiles..");
    ASSERT_TRUE(waitForRun(top));
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_FALSE(top->isEditing());
    // docs arrives recursively; tree lists paths relative to the folder, with a trailing slash on
    // folders.
    EXPECT_EQ(tree(documents() + "/docs"), QStringList({"inner.txt", "sub/", "sub/deep.txt"}));
    EXPECT_TRUE(QFileInfo::exists(documents() + "/a.pdf"));

    // Removal of the same two: the question names the server, "Yes" empties and removes.
    top->Editing();
    UiDriver::tapRow(*top->tableView, {0, rowOf(top, 0, "docs")});
    UiDriver::tapRow(*top->tableView, {1, rowOf(top, 1, "a.pdf")});
    top->btnDeleteClicked();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Delete!");
    EXPECT_EQ(UiDriver::alert()->message(),
              "Do you want to remove? Item(s) will be removed permentaly from ftpuser.");
    ASSERT_TRUE(UiDriver::tapAlertButton("Yes"));
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Scanning..");
    ASSERT_TRUE(waitForRun(top));
    // The relist fires only after kRelistAfterRemoval on the virtual clock. Afterwards the server
    // root is empty, docs and its subfolder included, and so are both arrays.
    TestClock::advance(ListController::kRelistAfterRemoval);
    waitForListing(top);
    EXPECT_EQ(tree(server.root()), QStringList());
    EXPECT_TRUE(top->arrDictFolder.isEmpty());
    EXPECT_TRUE(top->arrDictFiles.isEmpty());
}

TEST_F(FtpTransferScreenTest, DownloadsThatDoNotFinishSaySoAndKeepWhatWasThere) {
    // Short timeouts of 2000 ms and 1000 ms let the stalled transfers give up within the test's
    // wait.
    ftp::FtpTimeouts::setCurrent({std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    const QString root = server.root();
    makeFile(root + "/part/a.txt", QByteArray("A"));
    makeFile(root + "/part/b.bin", QByteArray(4096, 'b'));
    makeFile(root + "/part/c.txt", QByteArray("C"));
    makeFile(root + "/slow.bin", QByteArray(4096, 's'));
    // "Reports" is a file on the server but a folder holding keep.txt in the library. "imported
    // docs" is a name the library refuses. cut.bin is 2 << 20 = 2097152 bytes, large enough for
    // the connection to drop mid-read.
    makeFile(root + "/Reports", QByteArray("a file on the server"));
    makeFile(root + "/imported docs", QByteArray("x"));
    makeFile(root + "/cut.bin", QByteArray(2 << 20, 'c'));
    // Older library copies that every failed download below must leave unchanged.
    makeFile(documents() + "/part/b.bin", QByteArray("older b"));
    makeFile(documents() + "/slow.bin", QByteArray("older slow"));
    makeFile(documents() + "/cut.bin", QByteArray("older cut"));
    makeFile(documents() + "/Reports/keep.txt", QByteArray("kept"));
    ListController* top = open();
    ASSERT_NE(top, nullptr);

    // A folder: what arrived and what did not, in one message.
    top->Editing();
    UiDriver::tapRow(*top->tableView, {0, rowOf(top, 0, "part")});
    top->btnDownloadClicked();
    ASSERT_TRUE(waitForRun(top));
    // a.txt and c.txt arrive while b.bin stalls, hence "2 of 3". b.bin still appears in the tree
    // because the older copy is kept, as checked at 432.
    saidOnce("Download Incomplete",
             "2 of 3 files downloaded \u2014 \u201cb.bin\u201d: The server stopped answering.");
    EXPECT_EQ(tree(documents() + "/part"), QStringList({"a.txt", "b.bin", "c.txt"}));
    EXPECT_EQ(readFile(documents() + "/part/b.bin"), "older b");

    // Tapped files, the server going away last.
    const struct {
        const char* name;
        QString message;
    } cases[] = {
        {"slow.bin", "\u201cslow.bin\u201d: The server stopped answering."},
        {"Reports", "A folder named \u201cReports\u201d is in the library; it was not replaced."},
        {"imported docs", "\u201cimported docs\u201d cannot be saved in the library under that name."},
        {"cut.bin", "\u201ccut.bin\u201d: The connection to the server broke off."},
    };
    // Each tapped file asks first, then runs, and ends with one "Download Failed" alert and no
    // progress alert left showing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiDriver::tapRow(*top->tableView, {1, rowOf(top, 1, c.name)});
        ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
        ASSERT_TRUE(waitForRun(top));
        EXPECT_FALSE(DisplayProbe::progressAlertShowing());
        saidOnce("Download Failed", c.message);
    }
    EXPECT_EQ(readFile(documents() + "/slow.bin"), "older slow");
    EXPECT_EQ(readFile(documents() + "/cut.bin"), "older cut");
    EXPECT_EQ(tree(documents() + "/Reports"), QStringList({"keep.txt"}));
    EXPECT_FALSE(QFileInfo::exists(documents() + "/imported docs"));
    // No entry anywhere in the library contains ".pagewick-" after the failed runs.
    EXPECT_TRUE(tree(documents()).filter(".pagewick-").isEmpty());
}

TEST_F(FtpTransferScreenTest, ANewFolderThroughTheNamePrompt) {
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    top->btnAddNewFolderClicked();
    auto* prompt = qobject_cast<AddNewFolderViewController*>(nav().topViewController());
    ASSERT_NE(prompt, nullptr);
    // The shared name prompt opens in its FTP folder mode.
    EXPECT_EQ(prompt->mode(), NamePromptMode::FtpFolder);
    // A name with a space and '#' must reach the server unchanged.
    prompt->txtFolderName->insertText("Reports #2");
    prompt->Done();
    // Creation counts as finished once no keychain request is pending and the screen reports it is
    // no longer creating.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fnd::Keychain::pendingCount() == 0 && !top->isCreatingFolder(); }, kWaitMs));
    EXPECT_TRUE(QFileInfo(server.root() + "/Reports #2").isDir());
    // The new folder appears only after kRelistAfterNewFolder passes on the virtual clock.
    TestClock::advance(ListController::kRelistAfterNewFolder);
    waitForListing(top);
    EXPECT_TRUE(names(top->arrDictFolder).contains("Reports #2"));
    // A further 0.2 on the clock lets the prompt close.
    TestClock::advance(0.2);
    EXPECT_EQ(nav().topViewController(), top) << "the prompt has closed";

    // A creation the server refuses (the folder exists) shows as the same list, and nothing is said.
    const QStringList folders = names(top->arrDictFolder);
    // "docs" already exists on the server, so this creation is refused.
    top->creteFtpDirectory("docs");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fnd::Keychain::pendingCount() == 0 && !top->isCreatingFolder(); }, kWaitMs));
    TestClock::advance(ListController::kRelistAfterNewFolder);
    waitForListing(top);
    EXPECT_EQ(names(top->arrDictFolder), folders);
    EXPECT_EQ(UiDriver::alert(), nullptr);

    // Two names in quick succession: both folders are made.
    top->creteFtpDirectory("one");
    // Called right after "one" without waiting; the check below proves the second request was not
    // dropped.
    top->creteFtpDirectory("two");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fnd::Keychain::pendingCount() == 0 && !top->isCreatingFolder(); }, kWaitMs));
    EXPECT_TRUE(QFileInfo(server.root() + "/one").isDir());
    EXPECT_TRUE(QFileInfo(server.root() + "/two").isDir());

    // A name that would carry a second command is refused before anything is sent.
    const qsizetype before = server.commands().size();
    top->creteFtpDirectory("x\r\nDELE a.pdf");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "!Error");
    EXPECT_EQ(UiDriver::alert()->message(), "Invalid Url");
    EXPECT_EQ(server.commands().size(), before);
    EXPECT_TRUE(QFileInfo::exists(server.root() + "/a.pdf"));
}

TEST_F(FtpTransferScreenTest, TheUploadBrowserSendsTheSelectionIntoTheFolderShown) {
    // Three library files. refused.txt matches the server's refuse quirk, so the third upload
    // fails.
    const QString one = makeFile(documents() + "/one.pdf", QByteArray(50000, '1'));
    const QString two = makeFile(documents() + "/two #.txt", QByteArray("two"));
    const QString refused = makeFile(documents() + "/refused.txt", QByteArray("no"));
    // The selection is recorded before the browser appears, and CloudTransferFlow::files still
    // returns it after the run.
    CloudTransferFlow::startFtpUpload({one, two, refused});
    rootList().presentViewController(std::make_unique<ThemedNavigationController>(
                                         TransferScreens::shared().makeFtpUploadBrowser(server.hostText())),
                                     false);
    // topScreen rather than nav(), because the browser is presented modally inside its own
    // navigation controller.
    auto* top = qobject_cast<PastelistViewController*>(driver().topScreen());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->navigationItem().leftBarButtonItem()->title(), "Cancel");
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Loading...");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fnd::Keychain::pendingCount() == 0 && !top->isReceiving(); }, kWaitMs));
    // The root listing is titled "ftpuser" and holds docs as its only folder.
    EXPECT_EQ(top->title(), "ftpuser");
    EXPECT_EQ(names(top->arrDictFolder), QStringList({"docs"}));
    EXPECT_EQ(top->navigationItem().leftBarButtonItem(), nullptr) << "Cancel gives way once entries arrive";

    // Row 0 of section 0 is docs, the only folder.
    UiDriver::tapRow(*top->tableView, {0, 0});
    auto* sub = qobject_cast<PastelistViewController*>(driver().topScreen());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->navigationItem().leftBarButtonItem(), nullptr)
        << "a deeper folder has its back button before and whatever its listing brings";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fnd::Keychain::pendingCount() == 0 && !sub->isReceiving(); }, kWaitMs));
    EXPECT_EQ(sub->title(), "docs");
    EXPECT_EQ(names(sub->arrDictFiles), QStringList({"inner.txt"}));

    // Done on the docs screen asks first; "Yes" uploads into docs, the folder shown.
    sub->done();
    ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
    QStringList titles;
    // Collects each distinct progress-alert title in the order seen, until the presented browser
    // has closed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString t = DisplayProbe::progressAlertTitle();
            if (DisplayProbe::progressAlertShowing() && !titles.contains(t))
                titles << t;
            return driver().modalStack().isEmpty();
        },
        kWaitMs));
    EXPECT_EQ(titles,
              QStringList({"Downloading\none.pdf", "Downloading\ntwo #.txt", "Downloading\nrefused.txt"}));
    EXPECT_EQ(readFile(server.root() + "/docs/one.pdf"), QByteArray(50000, '1'));
    EXPECT_EQ(readFile(server.root() + "/docs/two #.txt"), "two");
    // Two files uploaded and refused.txt failed with reply 553, reported in one alert.
    saidOnce("Upload Incomplete",
             "2 of 3 files uploaded \u2014 \u201crefused.txt\u201d: The server refused the "
             "request (reply 553).");
    EXPECT_EQ(CloudTransferFlow::files(), QStringList({one, two, refused})) << "the selection stays";

    // "No" closes the browser without sending anything.
    rootList().presentViewController(std::make_unique<ThemedNavigationController>(
                                         TransferScreens::shared().makeFtpUploadBrowser(server.hostText())),
                                     false);
    // A fresh browser is opened to test the "No" answer.
    auto* again = qobject_cast<PastelistViewController*>(driver().topScreen());
    ASSERT_NE(again, nullptr);
    again->done();
    ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnNo")));
    UiDriver::flushDeletes();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/one.pdf"));
}

// For every shot device in both orientations, writes PNGs under screenshots/ in the working
// directory. The shots are the download progress alert, the incomplete-run alert, the upload
// browser root, its empty folder, and the Done question.
TEST_F(FtpTransferScreenTest, Screenshots) {
    makeFile(server.root() + "/Quarterly report.pdf", QByteArray(400000, 'q'));
    QDir(server.root()).mkpath("empty");
    const QString dir = QDir::currentPath() + "/screenshots";
    for (const ShotDevice& shot : shotDevices()) {
        relaunchOn(shot);
        const QString& device = shot.name;
        for (const auto orientation : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            const QString suffix = orientation == fnd::Orientation::Portrait ? "portrait" : "landscape";
            delegate->window->rotateTo(orientation);
            ListController* top = open();
            ASSERT_NE(top, nullptr);
            // The progress alert as a download shows it, caught part-way.
            top->appDelegate->altProgress =
                std::make_unique<widgets::ProgressAlert>("Downloading\nQuarterly report.pdf");
            // The progress alert is built directly rather than by a download, so its value can be
            // held at 0.4 for the picture.
            top->appDelegate->showProgressView();
            top->appDelegate->altProgress->setProgress(0.4);
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/ftp-download-%2-%3.png").arg(dir, device, suffix)));
            top->appDelegate->altProgress->hide();
            // What a run that did not finish says.
            FtpFolderScreen::showAlert("Download Incomplete",
                                       "2 of 3 files downloaded \u2014 \u201cQuarterly report.pdf\u201d: The "
                                       "connection to the server broke off.");
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window,
                QStringLiteral("%1/ftp-download-%2-%3-incomplete.png").arg(dir, device, suffix)));
            ui::AlertView::dismissAll();
            // The list screen is popped so the next orientation's open() pushes a new one.
            nav().popViewControllerAnimated(false);
            UiDriver::flushDeletes();

            rootList().presentViewController(
                std::make_unique<ThemedNavigationController>(
                    TransferScreens::shared().makeFtpUploadBrowser(server.hostText())),
                false);
            auto* upload = qobject_cast<PastelistViewController*>(driver().topScreen());
            ASSERT_NE(upload, nullptr);
            // ASSERT here because the shot is useless before the listing arrives.
            ASSERT_TRUE(waitForListing(upload));
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/ftp-upload-%2-%3.png").arg(dir, device, suffix)));
            // An empty folder keeps its way back.
            UiDriver::tapRow(*upload->tableView, {0, rowOf(upload, 0, "empty")});
            // The empty folder still has its back button, which the later tapBack relies on.
            auto* empty = qobject_cast<PastelistViewController*>(driver().topScreen());
            ASSERT_NE(empty, nullptr);
            ASSERT_TRUE(waitForListing(empty));
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/ftp-upload-%2-%3-empty.png").arg(dir, device, suffix)));
            ASSERT_TRUE(driver().tapBack());
            // After going back, Done on the root asks; "No" closes the browser without sending
            // anything.
            upload->done();
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/ftp-upload-%2-%3-ask.png").arg(dir, device, suffix)));
            ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnNo")));
            UiDriver::flushDeletes();
        }
    }
}
