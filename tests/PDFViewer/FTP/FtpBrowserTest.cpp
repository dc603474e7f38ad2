/*
 * Runs the FTP browser against a local test server whose root holds a folder, a symbolic link to
 * it, a hidden file and a PDF. It drives the browser screens through the navigation stack and the
 * test clock. The fixture's helpers open the top browser, let a pushed browser's delayed listing
 * run to its end, read section headers, pull past the refresh threshold and count the LIST
 * commands the server received. The tests cover sorting and hiding entries, addresses with special
 * characters, listings spread over several reads or with split lines, failures reported by a
 * single alert, pull-to-refresh, edit mode, leaving mid-listing, size texts and screenshots.
 */
#include "FTP/FTPSettingViewController.h"
#include "FTP/FtpRowBuilder.h"
#include "FTP/ListController.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/FtpAppTest.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using fnd::SettingsStore;

namespace {

class FtpBrowserTest : public FtpAppTest {
  protected:
    void SetUp() override {
        FtpAppTest::SetUp();
        // Makes the server dribble its listing of the "slow" folder, which the deadline case below
        // opens.
        server.quirks.dribble = {"slow"};
        ASSERT_TRUE(startServer());
        const QString root = server.root();
        QDir(root).mkpath("docs");
        // A dot file, which the browser must leave out.
        makeFile(root + "/.profile", QByteArray("hidden"));
        makeFile(root + "/a.pdf", QByteArray(300, 'a'));
        makeFile(root + "/docs/inner.txt", QByteArray("inner"));
        // The link points at docs, and the browser must list it as a folder; if the link cannot be
        // made, the set up stops here.
        ASSERT_TRUE(QFile::link(root + "/docs", root + "/link"));
        launch();
    }

    // The top browser, as the main list's FTP button opens it, once its first listing ended.
    ListController* open() {
        rootList().btnFtpClicked();
        return shown();
    }
    // The browser on top after its delayed listing ran to its end.
    ListController* shown() {
        // Any screen other than a ListController on top fails the check and returns null, because
        // a helper that returns a value cannot use ASSERT.
        auto* screen = qobject_cast<ListController*>(nav().topViewController());
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        // The busy panel must already be showing before the delayed listing starts.
        EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Loading..");
        // Moving the test clock past kListingDelay starts the listing; waitForListing then waits
        // for it to end.
        TestClock::advance(ListController::kListingDelay);
        waitForListing(screen);
        return screen;
    }
    static QString headerCount(ListController* screen, int section) {
        QWidget* header = screen->tableView->headerViewForSection(section);
        // No header view, or a header with no label, reads as empty text.
        if (!header)
            return {};
        const auto labels = header->findChildren<ui::Label*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    // A pull past the header's threshold.
    static void pull(ListController* screen) {
        ui::TableView& table = *screen->tableView;
        table.beginDragging();
        // The offset is negative for a pull down and goes 10 past the threshold, so it counts as a
        // pull.
        table.dragTo(-(ui::PullToRefreshHeader::kThreshold + 10));
        table.endDragging();
    }
    // Counts the commands the server logged that begin with LIST.
    int listCommands() { return int(server.commands().filter(QRegularExpression("^LIST")).size()); }
};

} // namespace

TEST_F(FtpBrowserTest, ListsFoldersThenFilesAndOpensFolders) {
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    // The busy panel is gone once the listing has ended.
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(top->title(), "ftpuser");
    EXPECT_EQ(top->status(), "List succeeded");
    EXPECT_EQ(names(top->arrDictFolder), QStringList({"docs", "link"})) << "links count as folders";
    EXPECT_EQ(names(top->arrDictFiles), QStringList({"a.pdf"})) << "dot files are hidden";
    // Each header shows its section's entry count: two folders, one file.
    EXPECT_EQ(headerCount(top, 0), "[2]");
    EXPECT_EQ(headerCount(top, 1), "[1]");
    // The expected date comes from the app's own formatter applied to the entry's time, so no date
    // is written into the test.
    const QString date = top->appDelegate->getTheFormatDate(top->arrDictFiles[0].kCFFTPResourceModDate);
    EXPECT_EQ(UiDriver::rows(*top->tableView, 1), QStringList({"a.pdf | " + date + " | Size:300 bytes >"}));
    // The login went out with the configured user name.
    EXPECT_TRUE(server.commands().contains("USER reader"));

    // A folder and a link open alike, titled with their names.
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        UiDriver::tapRow(*top->tableView, {0, row});
        ListController* sub = shown();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->title(), row == 0 ? "docs" : "link");
        // The sub-screen's address is the host text plus the folder path with a trailing slash.
        EXPECT_EQ(sub->strUrl, server.hostText() + (row == 0 ? "/docs/" : "/link/"));
        EXPECT_EQ(names(sub->arrDictFiles), QStringList({"inner.txt"}));
        EXPECT_TRUE(sub->arrDictFolder.isEmpty());
        EXPECT_EQ(headerCount(sub, 0), "") << "an empty section has an empty header";
        // Popping and flushing deletions destroys the sub-screen before the next row is tapped.
        nav().popViewControllerAnimated(false);
        UiDriver::flushDeletes();
    }
    EXPECT_EQ(nav().topViewController(), top);

    // A blank display name: the top screen shows the host text.
    SettingsStore::standard().setString("ftpHostName", "  ");
    // The top screen is popped so that open() builds a new one that reads the changed setting.
    nav().popViewControllerAnimated(false);
    ListController* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->title(), server.hostText());
}

TEST_F(FtpBrowserTest, AFolderNameWithAddressCharactersOpensThatFolder) {
    // "#", "%" and a space would cut or change an address written as plain text.
    const QString name = "a#b c%20";
    QDir(server.root()).mkpath(name);
    makeFile(server.root() + "/" + name + "/x.txt", QByteArray("x"));
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    // value(0) gives an empty name when the list is empty, so the check fails instead of reading
    // out of range; the name sorts before docs and link, so it is row 0.
    ASSERT_EQ(names(top->arrDictFolder).value(0), name);
    UiDriver::tapRow(*top->tableView, {0, 0});
    ListController* sub = shown();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), name);
    EXPECT_EQ(sub->status(), "List succeeded");
    EXPECT_EQ(names(sub->arrDictFiles), QStringList({"x.txt"}));
}

TEST_F(FtpBrowserTest, AListingInSeveralReadsShowsEveryEntry) {
    // About 90 KiB of listing: several reads of at most 32 KiB.
    const QString root = server.root() + "/many";
    QDir().mkpath(root);
    const QString padding(120, QLatin1Char('x'));
    // Names are three-digit zero-padded indexes followed by 120 x's, so they sort in creation
    // order.
    for (int i = 0; i < 600; ++i)
        makeFile(QStringLiteral("%1/%2-%3.txt").arg(root).arg(i, 3, 10, QLatin1Char('0')).arg(padding));
    // Points the top browser at the "many" folder instead of the root.
    SettingsStore::standard().setString("ftpHost", server.hostText("many"));
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->arrDictFiles.size(), 600);
    // Checking the first and last names shows that no entry was lost or broken at the read
    // boundaries.
    EXPECT_TRUE(top->arrDictFiles.first().kCFFTPResourceName.startsWith("000-"));
    EXPECT_TRUE(top->arrDictFiles.last().kCFFTPResourceName.startsWith("599-"));
}

TEST_F(FtpBrowserTest, TheEndOfAListingDecidesWhatIsShown) {
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    // The test keeps the screen's reader so it can feed lines to it by hand later.
    ftp::FtpListingReader& reader = top->reader();
    // A failed listing keeps the rows and says so once.
    fnd::Keychain::set("ftpPassword", "wrong");
    pull(top);
    waitForListing(top);
    EXPECT_EQ(top->status(), "Stream open error");
    EXPECT_EQ(names(top->arrDictFolder), QStringList({"docs", "link"}));
    EXPECT_EQ(names(top->arrDictFiles), QStringList({"a.pdf"}));
    // Exactly one alert, so the failure is reported once.
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(UiDriver::alert()->title(), "The server did not answer");
    EXPECT_EQ(UiDriver::alert()->message(), "The server refused the login.");
    ui::AlertView::dismissAll();
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    // Lets the pull header fold back before the next steps.
    TestClock::advance(ListController::kRefreshFoldDelay);

    // Lines split across reads, as a server may send them (the failed start only resets the reader).
    const auto feed = [&](const QList<QByteArray>& chunks) {
        reader.startReceive(QUrl(), {});
        for (const QByteArray& chunk : chunks)
            reader.appendListData(chunk);
        // An empty status ends the listing, after which the screen shows what was fed.
        reader.stopReceiveWithStatus(QString());
    };
    // The second line breaks after "Jan" and the third inside "two", so entries span read
    // boundaries.
    feed({"total 8\r\ndrwxr-xr-x 2 o g 4096 Jan 02 10:00 new\r\n-rw-r--r-- 1 o g 5 Jan",
          " 02 10:00 one.txt\r\n-rw-r--r-- 1 o g 7 Jan 02 10:00 tw", "o.txt\r\n"});
    EXPECT_EQ(names(top->arrDictFolder), QStringList({"new"}));
    EXPECT_EQ(names(top->arrDictFiles), QStringList({"one.txt", "two.txt"}));
    // Section 1 holds the files.
    EXPECT_EQ(top->tableView->numberOfRowsInSection(1), 2);

    // "total 0" alone, and no bytes at all, are both an empty folder.
    for (const QByteArray& body : {QByteArray("total 0\r\n"), QByteArray()}) {
        // A one-file listing goes first, so the empty result must clear a screen that is not
        // empty.
        feed({"-rw-r--r-- 1 o g 5 Jan 02 10:00 one.txt\r\n"});
        ASSERT_EQ(top->arrDictFiles.size(), 1);
        feed({body});
        EXPECT_TRUE(top->arrDictFolder.isEmpty());
        EXPECT_TRUE(top->arrDictFiles.isEmpty());
        EXPECT_EQ(top->tableView->numberOfRowsInSection(1), 0);
    }

    // The last file deleted on the server: a pull shows the folder empty.
    fnd::Keychain::set("ftpPassword", PyFtpServer::password);
    pull(top);
    waitForListing(top);
    // Folds the header back before a row is tapped.
    TestClock::advance(ListController::kRefreshFoldDelay);
    ASSERT_EQ(names(top->arrDictFolder), QStringList({"docs", "link"}));
    UiDriver::tapRow(*top->tableView, {0, 0});
    ListController* docs = shown();
    ASSERT_NE(docs, nullptr);
    ASSERT_EQ(docs->arrDictFiles.size(), 1);
    // The file disappears on the server without the browser knowing; only a pull can show it.
    ASSERT_TRUE(QFile::remove(server.root() + "/docs/inner.txt"));
    pull(docs);
    waitForListing(docs);
    EXPECT_EQ(docs->status(), "List succeeded");
    EXPECT_TRUE(docs->arrDictFiles.isEmpty());
    EXPECT_EQ(docs->tableView->numberOfRowsInSection(1), 0);
}

TEST_F(FtpBrowserTest, HostileListingsKeepTheRowsAndSaySoOnce) {
    // File names holding a carriage return and a line feed, which break the lines of a listing.
    makeFile(server.root() + "/a\rb.txt", QByteArray("cr"));
    makeFile(server.root() + "/c\nd.txt", QByteArray("lf"));
    // Two files in the slow folder, whose listing the server dribbles.
    makeFile(server.root() + "/slow/one.txt", QByteArray("1"));
    makeFile(server.root() + "/slow/two.txt", QByteArray("2"));
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    // Names holding a line break are left out, and no phantom entry takes their place.
    EXPECT_EQ(names(top->arrDictFolder), QStringList({"docs", "link", "slow"}));
    EXPECT_EQ(names(top->arrDictFiles), QStringList({"a.pdf"}));
    EXPECT_EQ(UiDriver::alert(), nullptr);

    // An ASSERT inside the lambda only leaves the lambda; dismissAll clears the alert for the next
    // case.
    const auto saidOnce = [](const QString& reason) {
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1);
        ASSERT_NE(UiDriver::alert(), nullptr);
        EXPECT_EQ(UiDriver::alert()->title(), "The server did not answer");
        EXPECT_EQ(UiDriver::alert()->message(), reason);
        ui::AlertView::dismissAll();
    };
    // A listing that dribbles ends at its deadline.
    UiDriver::tapRow(*top->tableView, {0, 2});
    // The slow screen is taken directly, because shown() would wait for a listing that only ends
    // at its deadline.
    auto* slow = qobject_cast<ListController*>(nav().topViewController());
    ASSERT_NE(slow, nullptr);
    TestClock::advance(ListController::kListingDelay);
    // Waits in real time, up to kWaitMs, for the first dribbled bytes, so the listing is under way
    // before the deadline passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->reader().isDataReceived(); }, kWaitMs));
    // Moving the clock past the deadline ends the listing while the server is still dribbling.
    TestClock::advance(ftp::FtpListingReader::kListingDeadline);
    EXPECT_FALSE(slow->isReceiving());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    saidOnce("The server took longer than 60 seconds to list the folder.");
    ASSERT_TRUE(driver().tapBack());

    // A server that went away: a pull says so, and the rows and the title stay.
    server.stop();
    pull(top);
    waitForListing(top);
    saidOnce("The server could not be reached.");
    EXPECT_EQ(names(top->arrDictFolder), QStringList({"docs", "link", "slow"}));
    EXPECT_EQ(names(top->arrDictFiles), QStringList({"a.pdf"}));
    EXPECT_EQ(top->title(), "ftpuser");
    // Folds the header back before teardown.
    TestClock::advance(ListController::kRefreshFoldDelay);
}

TEST_F(FtpBrowserTest, APullRelistsOnlyTheFolderItself) {
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    ui::PullToRefreshHeader* header = top->_refreshHeaderView;
    ASSERT_NE(header, nullptr);
    makeFile(server.root() + "/b.txt", QByteArray("b"));
    // A baseline count, so the check below sees exactly one new LIST.
    const int lists = listCommands();
    pull(top);
    // The reloading flag is set as soon as the pull starts.
    EXPECT_TRUE(top->_reloading);
    waitForListing(top);
    EXPECT_EQ(listCommands(), lists + 1);
    EXPECT_EQ(names(top->arrDictFiles), QStringList({"a.pdf", "b.txt"}));
    EXPECT_EQ(header->state(), ui::PullToRefreshHeader::State::Loading) << "folds back only after 0.75 s";
    TestClock::advance(ListController::kRefreshFoldDelay);
    EXPECT_EQ(header->state(), ui::PullToRefreshHeader::State::Normal);
    EXPECT_FALSE(top->_reloading);

    // During a file transfer or a scan the pull only folds back.
    for (const auto& [downloading, operation] :
         {std::pair{true, 1}, std::pair{false, 4}, std::pair{false, 5}}) {
        SCOPED_TRACE(operation);
        top->isDownloadingFile = downloading;
        top->networkOperation = operation;
        pull(top);
        // No listing starts, but the header still folds back after the delay.
        EXPECT_FALSE(top->isReceiving());
        TestClock::advance(ListController::kRefreshFoldDelay);
        EXPECT_EQ(header->state(), ui::PullToRefreshHeader::State::Normal);
    }
    // None of the three pulls reached the server.
    EXPECT_EQ(listCommands(), lists + 1);
    // Puts the screen back in its listing state for teardown.
    top->isDownloadingFile = false;
    top->networkOperation = ListController::Listing;
}

TEST_F(FtpBrowserTest, EditModeSelectionAndTheToolbar) {
    ListController* top = open();
    ASSERT_NE(top, nullptr);
    ui::TableView& table = *top->tableView;
    // Reads whether the Download and Remove toolbar buttons are enabled, as a pair.
    const auto enabled = [&] {
        return std::pair{top->btnDownload->isEnabled(), top->btnRemove->isEnabled()};
    };
    // Nothing is selected outside edit mode, so both are off.
    EXPECT_EQ(enabled(), std::pair(false, false));

    ASSERT_TRUE(driver().tapBarButton(key("navigation_btnEdit")));
    EXPECT_TRUE(top->isEditing());
    EXPECT_EQ(top->btnEdit->title(), key("navigation_btnDone"));
    // Section 1 row 0 is a.pdf; section 0 row 1 is link.
    UiDriver::tapRow(table, {1, 0});
    UiDriver::tapRow(table, {0, 1});
    EXPECT_EQ(names(top->arrTemp), QStringList({"a.pdf", "link"})) << "in the order tapped";
    EXPECT_EQ(enabled(), std::pair(true, true));
    EXPECT_EQ(nav().topViewController(), top) << "no folder opens in edit mode";
    // Tapping a selected row again deselects it; with link still selected, both buttons stay on.
    UiDriver::tapRow(table, {1, 0});
    EXPECT_EQ(enabled(), std::pair(true, true));
    UiDriver::tapRow(table, {0, 1});
    EXPECT_TRUE(top->arrTemp.isEmpty());
    EXPECT_EQ(enabled(), std::pair(false, false));

    // Select All: folders first; Done leaves edit mode with nothing selected.
    top->btnSelectAll->tap();
    EXPECT_EQ(names(top->arrTemp), QStringList({"docs", "link", "a.pdf"}));
    EXPECT_EQ(table.indexPathsForSelectedRows().size(), 3);
    // Selected rows read with a "* " prefix in the driver's row text.
    EXPECT_TRUE(UiDriver::rows(table, 1).first().startsWith("* "));
    EXPECT_EQ(enabled(), std::pair(true, true));
    ASSERT_TRUE(driver().tapBarButton(key("navigation_btnDone")));
    EXPECT_FALSE(top->isEditing());
    EXPECT_FALSE(table.isEditing());
    EXPECT_TRUE(top->arrTemp.isEmpty());
    EXPECT_EQ(enabled(), std::pair(false, false));
    EXPECT_EQ(top->btnEdit->title(), key("navigation_btnEdit"));

    // A pull ends edit mode when it folds back.
    top->btnSelectAll->tap();
    pull(top);
    waitForListing(top);
    TestClock::advance(ListController::kRefreshFoldDelay);
    EXPECT_FALSE(top->isEditing());
    EXPECT_TRUE(top->arrTemp.isEmpty());

    // Swipe-to-delete picks the one row for the removal question.
    ASSERT_TRUE(table.swipeRowAtIndexPath({1, 0}));
    table.tapDeleteConfirmation();
    EXPECT_EQ(names(top->arrTemp), QStringList({"a.pdf"}));
    // Dismisses the removal question without answering it.
    ui::AlertView::dismissAll();

    // A file tap asks the download question; "No" does nothing.
    UiDriver::tapRow(table, {1, 0});
    ASSERT_NE(UiDriver::alert(), nullptr);
    // The alert shown is the screen's own download question.
    EXPECT_EQ(UiDriver::alert(), top->alertDownload.data());
    EXPECT_EQ(UiDriver::alert()->title(), key("alert_download_title"));
    EXPECT_EQ(UiDriver::alert()->message(), key("alert_download_message"));
    EXPECT_EQ(UiDriver::alert()->buttonTitles(), QStringList({key("alert_btnNo"), key("alert_btnYes")}));
    EXPECT_EQ(top->tag, 0);
    // Button 0 is No, following the button order checked above.
    UiDriver::tapAlert(0);
    EXPECT_EQ(UiDriver::alert(), nullptr);
    EXPECT_TRUE(table.indexPathsForSelectedRows().isEmpty());
}

TEST_F(FtpBrowserTest, LeavingStopsTheListing) {
    // Opened without open(), so the delayed listing has not started yet.
    rootList().btnFtpClicked();
    QPointer<ListController> top = qobject_cast<ListController*>(nav().topViewController());
    ASSERT_FALSE(top.isNull());
    // Gone before its delayed start: nothing is listed.
    const int lists = listCommands();
    nav().popViewControllerAnimated(false);
    // The clock passes the delay after the screen has left, and no listing may start.
    TestClock::advance(ListController::kListingDelay);
    UiDriver::flushDeletes();
    // The screen was deleted, so the QPointer reads null.
    EXPECT_TRUE(top.isNull());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());

    // Gone while the credential store is asked: nothing is listed either.
    rootList().btnFtpClicked();
    top = qobject_cast<ListController*>(nav().topViewController());
    TestClock::advance(ListController::kListingDelay);
    // After the delay, the screen is waiting on the credential store.
    ASSERT_GT(fnd::Keychain::pendingCount(), 0);
    nav().popViewControllerAnimated(false);
    // The answers arrive after the screen has left, and it must not start listing with them.
    ASSERT_TRUE(waitForCredentials());
    EXPECT_FALSE(top->isReceiving());
    UiDriver::flushDeletes();
    EXPECT_TRUE(top.isNull());
    EXPECT_EQ(listCommands(), lists);

    // Gone while listing: the stream ends as "Stopped".
    rootList().btnFtpClicked();
    top = qobject_cast<ListController*>(nav().topViewController());
    TestClock::advance(ListController::kListingDelay);
    // Waits in real time until the listing stream is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->isReceiving(); }, kWaitMs));
    nav().popViewControllerAnimated(false);
    // Leaving ends the open stream at once, with the status Stopped.
    EXPECT_EQ(top->status(), "Stopped");
    EXPECT_FALSE(top->isReceiving());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    UiDriver::flushDeletes();
    // At most one LIST, since the stopped one may or may not have reached the server.
    EXPECT_LE(listCommands(), lists + 1);
}

TEST(FtpBrowserSizeText, ReadsLikeTheTable) {
    // Examples: 1060 bytes is 1.035 KB, shown as 1 KB; 104857 bytes is 102.399 KB, shown as 102.4
    // KB, while 104858 bytes passes 102.4 KB and shows as 0.1 MB; 5368709120 is exactly 5 GB,
    // shown without a decimal.
    const QList<std::pair<quint64, QString>> cases{{0, "0 bytes"},          {1, "1 byte"},
                                                   {1023, "1023 bytes"},    {1060, "1 KB"},
                                                   {1200, "1.2 KB"},        {1536, "1.5 KB"},
                                                   {2000, "2 KB"},          {104857, "102.4 KB"},
                                                   {104858, "0.1 MB"},      {5000000, "4.8 MB"},
                                                   {107374182, "102.4 MB"}, {107374183, "0.1 GB"},
                                                   {5368709120ULL, "5 GB"}, {6000000000ULL, "5.6 GB"}};
    for (const auto& [size, text] : cases)
        EXPECT_EQ(ListController::stringForFileSize(size), text) << size;
    ftp::FtpEntry folder;
    // A default entry, with no size, reads "?".
    EXPECT_EQ(FtpRowBuilder::sizeText(folder), "?");
}

TEST_F(FtpBrowserTest, Screenshots) {
    // A long name and these sizes give the rows wide texts for the pictures.
    makeFile(server.root() + "/Quarterly report with a rather long name.pdf", QByteArray(1536, 'q'));
    makeFile(server.root() + "/notes.txt", QByteArray(5000000, 'n'));
    // The widest size texts a row shows.
    makeFile(server.root() + "/bytes.bin", QByteArray(1023, 'b'));
    makeFile(server.root() + "/fifth.bin", QByteArray(209715, 'f'));
    makeFile(server.root() + "/kilo.bin", QByteArray(104857, 'k'));
    QDir(server.root()).mkpath("Photos");
    // Listens on a local port but never answers, for the settings test that is left running below.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString dir = QDir::currentPath() + "/screenshots";
    for (const ShotDevice& shot : shotDevices()) {
        // Each device restarts the app at that device's size.
        relaunchOn(shot);
        const QString& device = shot.name;
        for (const auto orientation : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            const QString suffix = orientation == fnd::Orientation::Portrait ? "portrait" : "landscape";
            delegate->window->rotateTo(orientation);
            ListController* top = open();
            ASSERT_NE(top, nullptr);
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/ftp-browser-%2-%3.png").arg(dir, device, suffix)));
            // Select All, a tap on the first file and a scroll to it, for the editing picture.
            top->btnSelectAllClicked();
            UiDriver::tapRow(*top->tableView, {1, 0});
            top->tableView->scrollToRowAtIndexPath({1, 0}, ui::TableView::ScrollPosition::Top, false);
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window,
                QStringLiteral("%1/ftp-browser-%2-%3-editing.png").arg(dir, device, suffix)));
            top->Editing();
            ASSERT_TRUE(top->tableView->swipeRowAtIndexPath({1, 1}));
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window,
                QStringLiteral("%1/ftp-browser-%2-%3-swipe.png").arg(dir, device, suffix)));
            // Leaves the browser before the settings form is pushed.
            nav().popViewControllerAnimated(false);

            nav().pushViewController(std::make_unique<FTPSettingViewController>(), false);
            // The form reads its fields from the credential store first.
            ASSERT_TRUE(waitForCredentials());
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/ftp-settings-%2-%3.png").arg(dir, device, suffix)));
            auto* form = qobject_cast<FTPSettingViewController*>(nav().topViewController());
            // Emptying field 2, which the later step fills with an address, makes the check end in
            // the no-host alert.
            form->textFieldWithTag(2)->selectAll();
            form->textFieldWithTag(2)->deleteBackward();
            form->checkFTPSetting();
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window,
                QStringLiteral("%1/ftp-settings-%2-%3-nohost.png").arg(dir, device, suffix)));
            ui::AlertView::dismissAll();
            // A test against a server that never answers, left before it ends.
            form->textFieldWithTag(2)->insertText(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
            form->checkFTPSetting();
            // Runs the check's pending calls so the testing state is on screen.
            TestClock::runPending();
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window,
                QStringLiteral("%1/ftp-settings-%2-%3-testing.png").arg(dir, device, suffix)));
            // Leaves the form before the check can end.
            nav().popViewControllerAnimated(false);
            UiDriver::flushDeletes();
            ASSERT_TRUE(waitForCredentials());
            // Restores the host and the success flag so the next round starts from the same
            // settings.
            SettingsStore::standard().setString("ftpHost", server.hostText());
            SettingsStore::standard().setBool("ftpSuccess", true);
        }
    }
}
