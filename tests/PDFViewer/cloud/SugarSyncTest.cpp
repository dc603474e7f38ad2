/*
 * Drives the app's SugarSync screens end to end against a fake SugarSync server. The fixture,
 * built on CloudAppTest, puts a connector made by that server into the app delegate. Its helpers
 * open the sign-in form, the root browser or a subfolder from the main list and wait until each
 * screen's loading flag clears. Each test seeds files in the server's briefcase or in Documents,
 * may set an intercept that answers chosen calls with errors, and then checks alerts, queue rows,
 * stored credentials and files on disk. Timers run only through TestClock, so every action is
 * followed by runPending or advance before its effects are checked.
 */
#include "cloud/FileDownloadingViewController.h"
#include "cloud/LoginSugarsyncViewController.h"
#include "cloud/SugarFIlesandFolderViewController.h"
#include "cloud/SugarSyncConnector.h"
#include "cloud/SugarSynclistViewController.h"
#include "common/Names.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/NetworkStatusMonitor.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shared/PasteViewController.h"
#include "shell/FileDownloadWorker.h"
#include "shell/MTAppDelegate.h"
#include "support/AppHarness.h"
#include "support/CloudAppTest.h"
#include "support/MemoryCredentialBackend.h"
#include "support/fakes/FakeSugarSyncServer.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "widgets/ProgressAlert.h"
#include "widgets/ProgressBar.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

using fnd::Paths;
using fnd::SettingsStore;

namespace {
// Looks the key up through fnd::Localized, so expectations follow whatever text the key maps to
// instead of a literal.
QString key(const char* k) {
    return fnd::Localized::string(k);
}
// The files a download may have left in `folder` (part files included).
QStringList filesIn(const QString& folder) {
    // QDir::Hidden keeps dot-named files in the list, so a test that expects an empty folder also
    // sees any hidden leftovers; names come sorted.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The file named Getting Started.pdf is dropped, so comparisons see only files the test or a
    // download put there; removeAll does nothing when it is absent.
    files.removeAll("Getting Started.pdf");
    return files;
}
// Keeps only the first " | "-separated field of each row, the name; section returns the whole row
// when the separator is missing.
QStringList names(const QStringList& rows) {
    QStringList out;
    for (const QString& row : rows)
        out << row.section(" | ", 0, 0);
    return out;
}
} // namespace

// Fixture shared by every test: the fake server comes from CloudAppTest, and the helpers walk the
// screens in the order a user would, each checking which screen ended up on top.
class SugarSyncTest : public CloudAppTest<FakeSugarSyncServer> {
  protected:
    void SetUp() override {
        CloudAppTest::SetUp();
        // Stops here if the base SetUp failed an ASSERT, so no connector is built on a
        // half-prepared fixture.
        if (HasFatalFailure())
            return;
        // All traffic goes to the fake through this connector; tests that relaunch the app set it
        // again on the new delegate.
        delegate->sugarSyncClient = server.makeConnector();
    }
    void storeAccount() {
        // User name in settings and password in the credential store: with both present the
        // SugarSync entry opens the browser, without them the sign-in form.
        SettingsStore::standard().setString(Setting::SugarSyncUserName, server.user);
        credentials->items.insert(QString(Secret::SugarSyncPassword), server.password);
    }
    // qobject_cast gives null when the top screen is of another class, which is how the tests
    // check which screen is showing.
    template <typename Screen> Screen* top() const { return qobject_cast<Screen*>(driver().topScreen()); }
    LoginSugarsyncViewController& openLogin() {
        // The current folder is set first, since the main list's menus act on it.
        rootList().setCurrentPath(docs);
        rootList().sugarSyncFiles();
        auto* login = top<LoginSugarsyncViewController>();
        EXPECT_NE(login, nullptr);
        return *login;
    }
    void type(LoginSugarsyncViewController& login, const QString& email, const QString& password) {
        login.emailField->insertText(email);
        login.passwordField->insertText(password);
        // insertText appends to the field; runPending lets the queued change handlers run, so the
        // login button reflects both fields.
        TestClock::runPending();
    }
    bool waitUntil(const std::function<bool()>& done) {
        // Pumps TestClock on every poll, so timers scheduled by network callbacks get to run while
        // waiting; the result is false when the fake server's wait gives up.
        const bool ok = FakeHttpServer::waitUntil([&] {
            TestClock::runPending();
            return done();
        });
        // One more flush after the condition holds, for work queued by the last callback.
        TestClock::runPending();
        return ok;
    }
    // The root browser from the main list's download menu, listed.
    SugarSynclistViewController& openBrowser() {
        rootList().setCurrentPath(docs);
        rootList().sugarSyncFiles();
        auto* root = top<SugarSynclistViewController>();
        EXPECT_NE(root, nullptr);
        // Returns only after loading ends, so callers see the finished rows or the failure text.
        EXPECT_TRUE(waitUntil([&] { return !root->isLoading(); }));
        return *root;
    }
    SugarFIlesandFolderViewController& openFolder(SugarSyncBrowser& from, int row) {
        // Section 0 lists folders and section 1 lists files, so {0,row} opens the row-th folder.
        UiDriver::tapRow(*from.tblView, {0, row});
        auto* folder = top<SugarFIlesandFolderViewController>();
        EXPECT_NE(folder, nullptr);
        EXPECT_TRUE(waitUntil([&] { return !folder->isLoading(); }));
        return *folder;
    }
    // A file row's download into the Documents folder, through the question and the picker.
    void download(SugarSyncBrowser& screen, int row) {
        // Section 1 is the file list.
        UiDriver::tapRow(*screen.tblView, {1, row});
        // Tapping a file asks first; Yes leads, after the clock advances, to the folder picker.
        ASSERT_NE(UiDriver::alert(), nullptr);
        EXPECT_EQ(UiDriver::alert()->title(), key("alert_download_title"));
        ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
        TestClock::advance(1);
        auto* picker = top<PasteViewController>();
        // On failure, prints the class actually on top and whether the network indicator shows, to
        // tell a screen still fetching from a wrong screen.
        ASSERT_NE(picker, nullptr) << driver().topScreen()->metaObject()->className() << " "
                                   << delegate->window->isNetworkActivityIndicatorVisible();
        // PasteFile records where the paste came from: the root browser and the folder browser
        // give different PasteSource values.
        EXPECT_EQ(delegate->PasteFile, screen.inherits("SugarSynclistViewController")
                                           ? int(PasteSource::SugarSyncRootFile)
                                           : int(PasteSource::SugarSyncFolderFile));
        // The picker's own confirmation; Yes starts the download into the picker's folder and
        // closes it, leaving the browser on top.
        picker->showAlert();
        ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
        TestClock::advance(1);
        EXPECT_EQ(driver().topScreen(), &screen);
    }
    QStringList queueRows() {
        // Opens the queue screen, copies its rows and closes it with Cancel, giving an empty list
        // when no queue screen came up.
        rootList().getTheDownloadList();
        auto* queue = top<FileDownloadingViewController>();
        EXPECT_NE(queue, nullptr);
        const QStringList rows = queue ? UiDriver::rows(*queue->tblView) : QStringList();
        if (queue)
            queue->Cancel();
        return rows;
    }
};

TEST_F(SugarSyncTest, SignInKeepsTheAccountOnlyWhenTheServiceAcceptsIt) {
    LoginSugarsyncViewController& login = openLogin();
    EXPECT_EQ(login.title(), "SugarSync");
    // The button follows the fields, after each change.
    EXPECT_FALSE(login.loginButton->isEnabled());
    // The spaces count as text, so after this only the password decides whether the button is on.
    login.emailField->insertText(" " + server.user + " ");
    TestClock::runPending();
    EXPECT_FALSE(login.loginButton->isEnabled());
    login.passwordField->insertText("x");
    TestClock::runPending();
    EXPECT_TRUE(login.loginButton->isEnabled());
    // Removing the single password character turns the button off again.
    login.passwordField->deleteBackward();
    TestClock::runPending();
    EXPECT_FALSE(login.loginButton->isEnabled());

    // No network: an alert, nothing sent.
    fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::NotReachable);
    // Return on the password field tries to sign in; the reachability override makes it stop at
    // the network alert.
    login.passwordField->pressReturn();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), key("network_alert_title"));
    UiDriver::tapAlert(0);
    // server.calls logs each request the fake received as "METHOD path"; empty means nothing went
    // out.
    EXPECT_TRUE(server.calls.isEmpty());
    fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::ReachableViaWiFi);

    // Wrong password (Return signs in even with the button off): the failure alert, form kept.
    login.passwordField->insertText("wrong");
    login.passwordField->pressReturn();
    // isSigningIn clears when the request ends, whether it succeeded or failed.
    ASSERT_TRUE(waitUntil([&] { return !login.isSigningIn(); }));
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), key("drop_Login_fail_login_alert_title"));
    UiDriver::tapAlert(0);
    EXPECT_EQ(top<LoginSugarsyncViewController>(), &login);
    // The typed password stays in place, so the user can correct it.
    EXPECT_EQ(login.passwordField->text(), "wrong");
    // A refused sign-in stores nothing, neither in the credential store nor in settings.
    EXPECT_TRUE(credentials->items.isEmpty());
    EXPECT_TRUE(SettingsStore::standard().stringForKey(Setting::SugarSyncUserName).isEmpty());

    // Right password; a second sign-in while the first runs is ignored. The user name is
    // kept exactly as typed (the service sees it too; this one accepts it trimmed).
    server.user = " " + server.user + " ";
    // selectAll then insertText replaces the wrong password instead of appending to it.
    login.passwordField->selectAll();
    login.passwordField->insertText(server.password);
    TestClock::runPending();
    // Two presses back to back; the second must not start another request.
    login.didPressLogin();
    login.didPressLogin();
    ASSERT_TRUE(waitUntil([&] { return !login.isSigningIn(); }));
    // Two app-authorization calls: the wrong-password attempt and this one; the second press added
    // none.
    EXPECT_EQ(server.calls.filter("/app-authorization").size(), 2);
    EXPECT_EQ(SettingsStore::standard().stringForKey(Setting::SugarSyncUserName), server.user);
    EXPECT_EQ(credentials->items.value(QString(Secret::SugarSyncPassword)), server.password);
    // The password lives only in the credential store, never as a plain setting.
    EXPECT_FALSE(SettingsStore::standard().contains(QString(Secret::SugarSyncPassword)));
    EXPECT_TRUE(driver().modalStack().isEmpty()) << "the form closes; no browser opens by itself";
}

TEST_F(SugarSyncTest, TheFormMakesRoomForTheKeyboardOnPhonesAndFocusesOnTablets) {
    LoginSugarsyncViewController& pad = openLogin();
    // advance(1) lets any timer-driven focus change happen before it is checked.
    TestClock::advance(1);
    EXPECT_EQ(pad.emailField->window()->focusWidget(), pad.emailField.data())
        << "an iPad in portrait starts in the e-mail field";
    // Simulates the e-mail field starting to edit.
    pad.emailField->onBeginEditing(pad.emailField);
    EXPECT_EQ(pad.tableView->contentOffset(), QPoint(0, 0)) << "nothing moves on an iPad";
    pad.didPressCancel();

    // Quit and relaunch on the phone family; the new delegate needs its connector again.
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 480);
    launch();
    delegate->sugarSyncClient = server.makeConnector();
    LoginSugarsyncViewController& phone = openLogin();
    TestClock::advance(1);
    // On the phone the e-mail field does not take focus by itself.
    EXPECT_NE(phone.emailField->window()->focusWidget(), phone.emailField.data());
    phone.emailField->onBeginEditing(phone.emailField);
    TestClock::advance(1);
    // The table scrolls down by 150 so the fields stay clear of the keyboard.
    EXPECT_EQ(phone.tableView->contentOffset(), QPoint(0, 150));
    // Return in the e-mail field moves on to the password.
    phone.emailField->pressReturn();
    EXPECT_EQ(phone.passwordField->window()->focusWidget(), phone.passwordField.data());
    // Moving between fields sends nothing to the service.
    EXPECT_TRUE(server.calls.isEmpty());
}

TEST_F(SugarSyncTest, CancelWhileSigningInKeepsNothing) {
    LoginSugarsyncViewController& login = openLogin();
    type(login, server.user, server.password);
    login.didPressLogin();
    TestClock::runPending(); // the request leaves
    EXPECT_TRUE(login.isSigningIn());
    // Cancel while the request is still out.
    login.didPressCancel();
    // A condition that never holds makes this a fixed wait bounded by the second argument, time
    // for a late reply to arrive and be ignored.
    FakeHttpServer::waitUntil([] { return false; }, 300);
    TestClock::runPending();
    EXPECT_TRUE(credentials->items.isEmpty());
    EXPECT_TRUE(SettingsStore::standard().stringForKey(Setting::SugarSyncUserName).isEmpty());
    // Neither storage nor the connector's session keeps the late result, and no alert appears.
    EXPECT_FALSE(delegate->sugarSyncClient->isSignedIn());
    EXPECT_EQ(UiDriver::alert(), nullptr);
}

TEST_F(SugarSyncTest, RootAndFolderListsFollowEveryPage) {
    storeAccount();
    // An earlier installation's plain password is read and moved into the credential store.
    credentials->items.clear();
    SettingsStore::standard().setString(QString(Secret::SugarSyncPassword), server.password);
    // Two folders, Beta left empty, and files just under and exactly at 1048576 bytes to test the
    // size display.
    server.put("Alpha/inner.txt", "i");
    server.put("Alpha/Deeper/x.txt", "x");
    QDir(server.briefcase()).mkpath("Beta");
    server.put("a.pdf", QByteArray(1048575, 'a'));
    server.put("b.txt", QByteArray(1048576, 'b'));
    server.put("c.png", "c");
    // Both the fake and the connector use pages of two, so the five root entries need three
    // contents calls (2 + 2 + 1).
    server.pageCap = 2;
    delegate->sugarSyncClient->pageSize = 2;

    SugarSynclistViewController& root = openBrowser();
    EXPECT_EQ(root.title(), "SugarSync");
    // Sign-in goes app-authorization, then authorization, then the user record, before any
    // listing.
    EXPECT_EQ(server.calls.mid(0, 3),
              QStringList({"POST /app-authorization", "POST /authorization", "GET /user"}));
    // The briefcase URL is the fake's folder URL for an empty path, its root.
    EXPECT_EQ(root.magicBriefcaseurl, server.folderUrl(QString()));
    EXPECT_EQ(names(UiDriver::rows(*root.tblView, 0)), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(names(UiDriver::rows(*root.tblView, 1)), QStringList({"a.pdf", "b.txt", "c.png"}));
    EXPECT_EQ(server.calls.filter("/contents").size(), 3);
    // 1048575 / 1024 = 1023.999, shown as "1024.0 KB"; 1048576 bytes is exactly "1.0 MB".
    EXPECT_TRUE(UiDriver::rows(*root.tblView, 1).at(0).contains("Size:1024.0 KB"));
    EXPECT_TRUE(UiDriver::rows(*root.tblView, 1).at(1).contains("Size:1.0 MB"));
    // The date column uses the delegate's own formatter on the file's modification time.
    EXPECT_TRUE(
        UiDriver::rows(*root.tblView, 1)
            .at(0)
            .contains(delegate->getTheFormatDate(QFileInfo(server.briefcase() + "/a.pdf").lastModified())));
    EXPECT_EQ(credentials->items.value(QString(Secret::SugarSyncPassword)), server.password);
    EXPECT_FALSE(SettingsStore::standard().contains(QString(Secret::SugarSyncPassword)));
    EXPECT_FALSE(root.btnSelect->isEnabled()) << "browsing, not uploading";

    // Row 0 of the folder section is Alpha, as the name order above shows.
    SugarFIlesandFolderViewController& alpha = openFolder(root, 0);
    EXPECT_EQ(alpha.title(), "Alpha");
    EXPECT_EQ(names(UiDriver::rows(*alpha.tblView, 0)), QStringList({"Deeper"}));
    EXPECT_EQ(names(UiDriver::rows(*alpha.tblView, 1)), QStringList({"inner.txt"}));
    // Pop Alpha before opening Beta from the root.
    alpha.navigationController()->popViewControllerAnimated(false);
    SugarFIlesandFolderViewController& beta = openFolder(root, 1);
    // An empty folder shows no rows in either section and gives the folder section no header
    // height.
    EXPECT_EQ(beta.tblView->numberOfRowsInSection(0) + beta.tblView->numberOfRowsInSection(1), 0);
    EXPECT_EQ(beta.tableViewHeightForHeaderInSection(beta.tblView, 0), 0);

    // The lock of the settings holds both screens still.
    EXPECT_TRUE(root.shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
    // Setting::ORIENTATION true blocks rotation on both screens; it is set back to false so later
    // tests start unlocked.
    SettingsStore::standard().setBool(Setting::ORIENTATION, true);
    EXPECT_FALSE(root.shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
    EXPECT_FALSE(beta.shouldAutorotateToInterfaceOrientation(fnd::Orientation::LandscapeLeft));
    SettingsStore::standard().setBool(Setting::ORIENTATION, false);
}

TEST_F(SugarSyncTest, EveryFailedStepOfTheRootSaysWhyAndSelectWaitsForTheBriefcase) {
    storeAccount();
    server.put("a.pdf", "a");
    // makeFile returns the path; the file is checked at the end to be unchanged.
    const QString file = makeFile(docs + "/up.pdf", QByteArray("u"));
    // Each case breaks one step of opening the root (the password, the user record, the listing)
    // together with text the failure message must contain.
    const struct {
        const char* step;
        std::function<void()> breakIt;
        const char* reason;
    } cases[] = {
        {"password", [&] { server.password = "changed"; }, "did not accept"},
        {"user",
         [&] {
             // Returning a response replaces the fake's answer for that call; nullopt lets it
             // answer normally.
             server.intercept = [](const QString& c) -> std::optional<FakeHttpResponse> {
                 return c == "GET /user" ? std::optional(FakeHttpResponse::text(500, "oops")) : std::nullopt;
             };
         },
         "not available"},
        {"listing",
         [&] {
             server.intercept = [](const QString& c) -> std::optional<FakeHttpResponse> {
                 return c.endsWith("/contents") ? std::optional(FakeHttpResponse::text(500, "oops"))
                                                : std::nullopt;
             };
         },
         "not available"},
    };
    for (const auto& c : cases) {
        c.breakIt();
        // In upload mode, so that "Select" would work once the briefcase is known.
        rootList().setCurrentPath(docs);
        rootList().setSelection(QStringList({"up.pdf"}));
        rootList().uploadFileToSugarSync();
        auto* root = top<SugarSynclistViewController>();
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !root->isLoading(); })) << c.step;
        EXPECT_TRUE(root->listingFailure().contains(c.reason))
            << c.step << ": " << root->listingFailure().toStdString();
        EXPECT_EQ(UiDriver::rows(*root->tblView), QStringList()) << c.step;
        // Select is expected on exactly when the briefcase URL was learned before the failure,
        // whichever step failed.
        const bool briefcaseKnown = root->magicBriefcaseurl.isValid();
        EXPECT_EQ(root->btnSelect->isEnabled(), briefcaseKnown) << c.step;
        // Pressing Select anyway: with no briefcase the screen stays put; with one, the test
        // closes the browser itself.
        root->uploadFileHere();
        TestClock::advance(1);
        if (!briefcaseKnown)
            EXPECT_EQ(top<SugarSynclistViewController>(), root) << "nothing is sent nowhere: " << c.step;
        else
            root->cancel();
        TestClock::advance(1);
        // Password and intercept are restored so the next case breaks only its own step.
        server.password = "open sesame";
        server.intercept = nullptr;
    }
    // No upload request reached the service in any case.
    EXPECT_TRUE(server.calls.filter("POST /folder").isEmpty());
    EXPECT_EQ(readFile(file), "u");
}

TEST_F(SugarSyncTest, AQueueOfThreeGoesOnPastAFailureAndACancel) {
    storeAccount();
    // a.bin is large and gets held; b.bin and c.bin are small.
    server.put("a.bin", QByteArray(400000, 'a'));
    server.put("b.bin", QByteArray(1000, 'b'));
    server.put("c.bin", QByteArray(2000, 'c'));
    SugarSynclistViewController& root = openBrowser();
    // The data path of b.bin, the second listed file, so the intercept can answer exactly that
    // fetch with 404.
    const QString bData = root.arrFiles.at(1).fileData.path();
    server.intercept = [bData](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call == "GET " + bData)
            return FakeHttpResponse::text(404, "<html>not here</html>");
        return std::nullopt;
    };
    // Transfers pause after 1000 bytes, keeping a.bin in the Running state while the rows are
    // read.
    server.holdDownloadsAfter = 1000;
    for (int row = 0; row < 3; ++row)
        download(root, row);
    // The first file starts at once; the other two wait.
    EXPECT_TRUE(delegate->isDownLoadRunning);
    ASSERT_TRUE(waitUntil([&] { return server.http().heldCount() > 0; }));
    QStringList rows = queueRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith("a.bin") && rows[0].contains("Running")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains("Waiting"));
    EXPECT_TRUE(rows[2].contains("Waiting"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/a.bin")) << "nothing reaches the library mid-way";

    // Cancelling the running entry stops it; what moves into its place runs.
    server.holdDownloadsAfter = -1;
    rootList().getTheDownloadList();
    auto* queue = top<FileDownloadingViewController>();
    ASSERT_NE(queue, nullptr);
    // Cancelling the running entry removes it; the index drops to 0, so b.bin now sits in slot 0
    // and runs.
    queue->cancelDownload(0);
    EXPECT_EQ(delegate->intIndexToDownload, 0);
    // b.bin fails on the 404 and c.bin completes; the index ends at 2, one past the two remaining
    // entries.
    ASSERT_TRUE(waitUntil([&] { return !delegate->isDownLoadRunning && delegate->intIndexToDownload == 2; }));
    rows = UiDriver::rows(*queue->tblView);
    ASSERT_EQ(rows.size(), 2);
    // Failed rows lack the trailing check mark, and a 404 is reported as the file no longer being
    // in the account.
    EXPECT_TRUE(rows[0].startsWith("b.bin") && rows[0].contains("Failed") && !rows[0].endsWith("\u2713"));
    EXPECT_TRUE(rows[0].contains("no longer in your SugarSync")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("c.bin") && rows[1].contains("Complete") && rows[1].endsWith("\u2713"));
    // Releases the held transfer of the cancelled a.bin; the library must still contain only
    // c.bin.
    server.http().release();
    EXPECT_EQ(filesIn(docs), QStringList({"c.bin"}));
    EXPECT_EQ(readFile(docs + "/c.bin"), QByteArray(2000, 'c'));
    EXPECT_FALSE(delegate->window->isNetworkActivityIndicatorVisible());

    // The queue is idle: a new entry starts at once; one already there is skipped.
    queue->Cancel();
    // Adding a.bin to the idle queue starts it at once; the index reaches 3.
    download(root, 0);
    ASSERT_TRUE(waitUntil([&] { return !delegate->isDownLoadRunning && delegate->intIndexToDownload == 3; }));
    EXPECT_EQ(readFile(docs + "/a.bin"), QByteArray(400000, 'a'));
    // c.bin is already in Documents: adding it again sends no request and only moves the index to
    // 4.
    const int before = int(server.calls.size());
    download(root, 2);
    EXPECT_EQ(delegate->intIndexToDownload, 4);
    EXPECT_EQ(server.calls.size(), before);
    rows = queueRows();
    EXPECT_TRUE(rows.last().startsWith("c.bin") && rows.last().contains("Already in the library") &&
                !rows.last().contains("Complete"))
        << rows.last().toStdString();

    // "Clear" after everything is done empties the queue.
    rootList().getTheDownloadList();
    // clearList empties the list and resets the index to 0.
    top<FileDownloadingViewController>()->clearList();
    EXPECT_TRUE(delegate->arrDownloadLink.isEmpty());
    EXPECT_EQ(delegate->intIndexToDownload, 0);
}

TEST_F(SugarSyncTest, AFolderDownloadReplacesOnlyAfterTheWholeFile) {
    storeAccount();
    server.put("Reports/q1.pdf", QByteArray(5000, 'n'));
    // A server file whose stored name climbs out of its folder; the tree check at the end finds
    // nothing named like it near Documents.
    server.put("Reports/../../evil.txt", "e");
    SugarSynclistViewController& root = openBrowser();
    SugarFIlesandFolderViewController& folder = openFolder(root, 0);
    // An older q1.pdf with other content, which the download must replace.
    makeFile(docs + "/q1.pdf", QByteArray("old"));
    download(folder, 0);
    // A progress alert shows while the folder screen downloads and goes away when it ends.
    EXPECT_NE(widgets::ProgressAlert::visibleAlert(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !folder.isDownloading(); }));
    EXPECT_EQ(widgets::ProgressAlert::visibleAlert(), nullptr);
    EXPECT_EQ(readFile(docs + "/q1.pdf"), QByteArray(5000, 'n'));

    // A refused download: the old file stays, the reason is told.
    makeFile(docs + "/q1.pdf", QByteArray("old"));
    // Every data fetch answers 500.
    server.intercept = [](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call.endsWith("/data"))
            return FakeHttpResponse::text(500, "oops");
        return std::nullopt;
    };
    download(folder, 0);
    ASSERT_TRUE(waitUntil([&] { return !folder.isDownloading(); }));
    // The old content survives the refused download, so the replace happens only after a full
    // fetch.
    EXPECT_EQ(readFile(docs + "/q1.pdf"), "old");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_TRUE(
        UiDriver::alert()->message().startsWith("\u201cq1.pdf\u201d could not be downloaded. SugarSync"))
        << UiDriver::alert()->message().toStdString();
    UiDriver::tapAlert(0);
    // No partial or temporary file is left beside q1.pdf.
    EXPECT_EQ(filesIn(docs), QStringList({"q1.pdf"}));

    // Remote names become one plain name inside the chosen folder.
    server.intercept = nullptr;
    // fileAttributel is the entry a download uses; copying a real row and changing only
    // displayName tests name handling directly.
    folder.fileAttributel = folder.arrFiles.at(0);
    for (const QString& name : {QString("../evil.pdf"), QString("a/b.pdf")}) {
        folder.fileAttributel.displayName = name;
        folder.DownoloadingTheSugarSuyncFile(docs + "/");
        ASSERT_TRUE(waitUntil([&] { return !folder.isDownloading(); }));
    }
    // "../evil.pdf" lands as Documents/evil.pdf, not in the parent folder, and "a/b.pdf" lands as
    // b.pdf directly in Documents.
    EXPECT_EQ(tree(QFileInfo(docs).path()).filter("evil"), QStringList({"Documents/evil.pdf"}));
    EXPECT_TRUE(QFileInfo::exists(docs + "/b.pdf"));
}

TEST_F(SugarSyncTest, UploadSendsEachSelectedFileIntoTheFolderShown) {
    storeAccount();
    QDir(server.briefcase()).mkpath("Inbox/Sub");
    const QString one = makeFile(docs + "/one.pdf", QByteArray(3000, '1'));
    // 2 << 20 is 2097152 bytes, with a space in the name.
    const QString two = makeFile(docs + "/two notes.txt", QByteArray(2 << 20, '2'));
    rootList().setCurrentPath(docs);
    rootList().setSelection(QStringList({"one.pdf", "two notes.txt"}));
    rootList().uploadFileToSugarSync();
    auto* root = top<SugarSynclistViewController>();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !root->isLoading(); }));
    // With files selected and the briefcase known, Select is on.
    EXPECT_TRUE(root->btnSelect->isEnabled());
    SugarFIlesandFolderViewController& inbox = openFolder(*root, 0);
    // Enter Sub and come back, so the target is the folder on screen when Select is pressed,
    // Inbox, not the last one visited.
    openFolder(inbox, 0).navigationController()->popViewControllerAnimated(false);
    inbox.uploadFileHere();
    EXPECT_NE(widgets::ProgressAlert::visibleAlert(), nullptr);
    // The upload ends with all modal screens closed.
    ASSERT_TRUE(waitUntil([&] { return driver().modalStack().isEmpty(); }));
    EXPECT_EQ(readFile(server.briefcase() + "/Inbox/one.pdf"), readFile(one));
    EXPECT_EQ(readFile(server.briefcase() + "/Inbox/two notes.txt"), readFile(two));
    EXPECT_FALSE(QFileInfo::exists(server.briefcase() + "/Inbox/Sub/one.pdf"));
    // The selection is emptied once uploading is done.
    EXPECT_TRUE(delegate->arrSelectedFiles.isEmpty());
    // One POST into the folder per file: two files, two calls.
    EXPECT_EQ(server.calls.filter("POST /folder/").size(), 2);

    // A refused file is passed over; the rest still goes, and the browser closes naming it.
    int puts = 0;
    // ++puts == 1 refuses only the first data PUT, with 507.
    server.intercept = [&](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call.startsWith("PUT ") && call.endsWith("/data") && ++puts == 1)
            return FakeHttpResponse::text(507, "full");
        return std::nullopt;
    };
    makeFile(docs + "/one again.pdf", QByteArray(10, '1'));
    rootList().setSelection(QStringList({"one again.pdf", "two notes.txt"}));
    // two notes.txt is removed from the root first, so its arrival there can be checked.
    QFile::remove(server.briefcase() + "/two notes.txt");
    rootList().uploadFileToSugarSync();
    root = top<SugarSynclistViewController>();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !root->isLoading(); }));
    // Select on the root screen itself, without opening a folder.
    root->uploadFileHere();
    ASSERT_TRUE(waitUntil([&] { return driver().modalStack().isEmpty(); }));
    EXPECT_EQ(readFile(server.briefcase() + "/two notes.txt"), readFile(two))
        << "into the briefcase at the root";
    EXPECT_TRUE(delegate->arrSelectedFiles.isEmpty());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Upload Failed");
    EXPECT_TRUE(UiDriver::alert()->message().startsWith("\u201cone again.pdf\u201d could not be uploaded."))
        << UiDriver::alert()->message().toStdString();
    EXPECT_FALSE(UiDriver::alert()->message().contains("two notes"));
    UiDriver::tapAlert(0);

    // Nothing selected: "Select" closes at once.
    rootList().setSelection({});
    rootList().uploadFileToSugarSync();
    root = top<SugarSynclistViewController>();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !root->isLoading(); }));
    // Requests are counted before Select, to show that it sends nothing.
    const int before = int(server.calls.size());
    root->uploadFileHere();
    TestClock::advance(1);
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_EQ(server.calls.size(), before);
}

TEST_F(SugarSyncTest, LogoutForgetsTheAccountAndTheSession) {
    storeAccount();
    SugarSynclistViewController& root = openBrowser();
    EXPECT_TRUE(delegate->sugarSyncClient->isSignedIn());
    // Logout from the browser removes the stored account and ends the session.
    root.logoutCurrentUser();
    ASSERT_TRUE(waitForCredentials());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->message(), "Your SugarSync account has been unlinke");
    UiDriver::tapAlert(0);
    EXPECT_TRUE(credentials->items.isEmpty());
    EXPECT_TRUE(SettingsStore::standard().stringForKey(Setting::SugarSyncUserName).isEmpty());
    EXPECT_FALSE(delegate->sugarSyncClient->isSignedIn());
    // Every modal screen is closed after the alert.
    EXPECT_TRUE(driver().modalStack().isEmpty());
    // With the account gone, the SugarSync entry offers the sign-in form again.
    openLogin();
}

TEST_F(SugarSyncTest, TheQueueFetchesOnlyTheServicesOwnAddressesAndAStallFails) {
    storeAccount();
    server.put("slow.bin", QByteArray(400000, 's'));
    openBrowser().cancel();
    TestClock::advance(1);
    // A one-second timeout while the fake holds from byte 0: the first fetch stalls and must fail
    // as no longer answering.
    delegate->sugarSyncClient->transferTimeoutSeconds = 1;
    server.holdDownloadsAfter = 0;
    const QString slow = server.fileUrl("slow.bin").toString() + "/data";
    // Same host, next port: not the service's own address.
    QUrl otherPort = server.baseUrl();
    otherPort.setPort(server.baseUrl().port() + 1);
    // Six entries in order: a stalling fetch, three addresses that are not the service's (another
    // port, another host, a file URL), a target outside Documents, and a target name with a
    // backslash.
    delegate->addDownloadLink({slow, docs + "/stall.bin"});
    delegate->addDownloadLink({otherPort.toString() + "file/x/data", docs + "/port.bin"});
    delegate->addDownloadLink({"https://example.com/file.bin", docs + "/plain.bin"});
    delegate->addDownloadLink({"file:///etc/hostname", docs + "/local.bin"});
    delegate->addDownloadLink({slow, Paths::home() + "/outside.bin"});
    delegate->addDownloadLink({slow, docs + "/a\\b.bin"});
    // All six end, so the index reaches 6.
    ASSERT_TRUE(waitUntil([&] { return !delegate->isDownLoadRunning && delegate->intIndexToDownload == 6; }));
    delegate->sugarSyncClient->transferTimeoutSeconds = 60;
    server.holdDownloadsAfter = -1;
    // Restores the normal timeout and lets go of the held stall.
    server.http().release();
    QStringList reasons;
    for (const DownloadLink& link : delegate->arrDownloadLink) {
        EXPECT_TRUE(link.failed) << link.filePath.toStdString();
        reasons << link.reason;
    }
    // reasons line up with the order the entries were added.
    EXPECT_TRUE(reasons[0].contains("stopped answering")) << reasons[0].toStdString();
    for (int i : {1, 2, 3})
        EXPECT_EQ(reasons[i], "This address does not belong to SugarSync.") << i;
    EXPECT_EQ(reasons[4], "The file cannot be saved there.");
    EXPECT_EQ(reasons[5], "The file cannot be saved there.");
    // slow.bin's path is asked once, by the stall; the two later entries naming it fail on their
    // target before any fetch.
    EXPECT_EQ(server.calls.filter(server.fileUrl("slow.bin").path()).size(), 1)
        << "only the service's own address is asked";
    EXPECT_TRUE(filesIn(docs).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Paths::home() + "/outside.bin"));

    // Progress in 64 bits; without an announced length, what has come and no percentage.
    delegate->showDownloadProgress(3LL << 30, 6LL << 30);
    EXPECT_DOUBLE_EQ(delegate->progressBarDownloadPDF->progress(), 0.5);
    EXPECT_EQ(delegate->progressBarDownloadPDF->text(), "50.00 % of 6144.00 MB Finished.");
    // A total of -1 means no announced length: progress stays 0 and 3 << 20 bytes reads as 3.00 MB
    // received.
    delegate->showDownloadProgress(3 << 20, -1);
    EXPECT_EQ(delegate->progressBarDownloadPDF->progress(), 0);
    EXPECT_EQ(delegate->progressBarDownloadPDF->text(), "3.00 MB received.");
}

TEST_F(SugarSyncTest, Screenshots) {
    storeAccount();
    server.put("Projects/plan.txt", "p");
    QDir(server.briefcase()).mkpath("Photos");
    server.put("Quarterly report with a rather long name.pdf", QByteArray(1536, 'q'));
    server.put("notes.txt", QByteArray(5000000, 'n'));
    server.put("held.bin", QByteArray(400000, 'h'));
    const QString dir = screenshotDir();
    // For every shot device and both orientations, one image per screen, named
    // sugarsync-<what>-<device>-<orientation>.png.
    for (const ShotDevice& shotDevice : shotDevices()) {
        const QString& device = shotDevice.name;
        relaunchOn(shotDevice);
        // The relaunched delegate needs the connector again.
        delegate->sugarSyncClient = server.makeConnector();
        for (const auto orientation : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            const QString suffix = orientation == fnd::Orientation::Portrait ? "portrait" : "landscape";
            const auto shot = [&](const char* what) {
                EXPECT_TRUE(UiDriver::screenshot(
                    *delegate->window,
                    QStringLiteral("%1/sugarsync-%2-%3-%4.png").arg(dir, what, device, suffix)));
            };
            delegate->window->rotateTo(orientation);
            // Without the stored user name the SugarSync entry opens the sign-in form.
            SettingsStore::standard().remove(Setting::SugarSyncUserName);
            LoginSugarsyncViewController& login = openLogin();
            TestClock::advance(1);
            type(login, "reader@example.com", "secret");
            shot("login");
            login.didPressCancel();
            TestClock::advance(1);

            // With the account back, the entry opens the browser.
            storeAccount();
            SugarSynclistViewController& root = openBrowser();
            TestClock::advance(1);
            shot("root");
            // Folder rows come sorted by name, so row 1 is Projects.
            SugarFIlesandFolderViewController& folder = openFolder(root, 1);
            TestClock::advance(1);
            shot("folder");
            folder.cancel();
            TestClock::advance(1);

            // A listing that fails says why where the rows would be.
            server.intercept = [](const QString& c) -> std::optional<FakeHttpResponse> {
                return c.endsWith("/contents") ? std::optional(FakeHttpResponse::text(503, "down"))
                                               : std::nullopt;
            };
            openBrowser();
            TestClock::advance(1);
            shot("failed");
            top<SugarSynclistViewController>()->cancel();
            TestClock::advance(1);
            server.intercept = nullptr;

            // The queue: one failed, one done, one running (held), one waiting.
            delegate->arrDownloadLink.clear();
            delegate->intIndexToDownload = 0;
            // Holding after 100000 bytes keeps the 400000-byte held.bin running for the shot.
            server.holdDownloadsAfter = 100000;
            const QString data = server.fileUrl("held.bin").toString() + "/data";
            // Not a service address, so this entry fails.
            delegate->addDownloadLink({"https://example.com/missing.pdf", docs + "/missing.pdf"});
            // An existing done.txt makes its entry end without a fetch.
            makeFile(docs + "/done.txt", QByteArray("d"));
            delegate->addDownloadLink({data, docs + "/done.txt"});
            delegate->addDownloadLink({data, docs + "/held.bin"});
            delegate->addDownloadLink({data, docs + "/next photo.jpg"});
            ASSERT_TRUE(waitUntil([&] { return server.http().heldCount() > 0; }));
            rootList().getTheDownloadList();
            TestClock::advance(1);
            shot("queue");
            // Index 2 twice: the held entry, then the waiting one that moves into its slot.
            delegate->cancelDownloadAt(2);
            delegate->cancelDownloadAt(2);
            server.holdDownloadsAfter = -1;
            server.http().release();
            top<FileDownloadingViewController>()->Cancel();
            TestClock::advance(1);
            // Removed so the next pass builds the same queue.
            QFile::remove(docs + "/done.txt");
        }
    }
}

TEST_F(SugarSyncTest, CancelStopsAFolderDownloadAndLeavesNothing) {
    storeAccount();
    // 3 MiB, held after its first 256 KiB.
    server.put("Reports/big.bin", QByteArray(3 << 20, 'b'));
    SugarSynclistViewController& root = openBrowser();
    SugarFIlesandFolderViewController& folder = openFolder(root, 0);
    server.holdDownloadsAfter = 256 * 1024;
    download(folder, 0);
    ASSERT_TRUE(waitUntil([&] { return server.http().heldCount() > 0; }));
    EXPECT_NE(widgets::ProgressAlert::visibleAlert(), nullptr);
    folder.cancel();
    TestClock::advance(1);
    // Runs deferred deletions so the closed screens are really gone before the checks.
    UiDriver::flushDeletes();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_EQ(widgets::ProgressAlert::visibleAlert(), nullptr);
    // Releasing the held transfer and waiting a fixed time shows the cancelled download writes
    // none of the remaining bytes.
    server.http().release();
    FakeHttpServer::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(filesIn(docs).isEmpty()) << filesIn(docs).join(",").toStdString();
}

TEST_F(SugarSyncTest, TheSignInFormSaysWhyASignInFailed) {
    // One failed sign-in from a fresh form; returns the alert's message and expects the failure
    // title every time.
    const auto failure = [&](const char* why) -> QString {
        LoginSugarsyncViewController& login = openLogin();
        type(login, server.user, "open sesame");
        login.didPressLogin();
        EXPECT_TRUE(waitUntil([&] { return !login.isSigningIn(); })) << why;
        const QString message = UiDriver::alert() ? UiDriver::alert()->message() : QString();
        EXPECT_EQ(UiDriver::alert() ? UiDriver::alert()->title() : QString(),
                  key("drop_Login_fail_login_alert_title"));
        UiDriver::tapAlert(0);
        login.didPressCancel();
        TestClock::advance(1);
        return message;
    };
    server.password = "changed";
    EXPECT_EQ(failure("refused"), key("drop_Login_fail_login_alert_message"));
    server.password = "open sesame";
    // The service answers 503 to app-authorization, reported as unavailable right now.
    server.intercept = [](const QString& c) -> std::optional<FakeHttpResponse> {
        return c == "POST /app-authorization" ? std::optional(FakeHttpResponse::text(503, "down"))
                                              : std::nullopt;
    };
    EXPECT_TRUE(failure("service").contains("right now"));
    server.intercept = nullptr;
    // A port that was bound and then closed refuses connections, so the service cannot be reached.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    delegate->sugarSyncClient->apiBase = QUrl(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    EXPECT_TRUE(failure("unreachable").contains("could not be reached"));
    // A connector built with empty keys cannot sign in at all, and the message says so.
    delegate->sugarSyncClient = std::make_unique<SugarSyncConnector>("", "", "", "Pagewick-test/1.0");
    EXPECT_EQ(failure("keys"), "SugarSync is not set up in this build.");
    // None of the four failures stored an account.
    EXPECT_TRUE(credentials->items.isEmpty());
    EXPECT_TRUE(SettingsStore::standard().stringForKey(Setting::SugarSyncUserName).isEmpty());
}

TEST_F(SugarSyncTest, ALongQueueRenewsItsTokenAsItGoes) {
    storeAccount();
    for (int i = 0; i < 6; ++i)
        server.put(QString("f%1.bin").arg(i), QByteArray(2000, char('a' + i)));
    SugarSynclistViewController& root = openBrowser();
    // Tokens issued so far, so only the renewals during the queue are counted.
    const int issued = server.accessTokensIssued();
    // The access token runs out part-way through the queue, twice.
    int fetched = 0;
    // fetched counts data requests; every third one expires all access tokens, and the queue must
    // still finish every file with exactly two new tokens.
    server.intercept = [&](const QString& call) -> std::optional<FakeHttpResponse> {
        if (call.startsWith("GET /file/") && call.endsWith("/data") && ++fetched % 3 == 0)
            server.expireAccessTokens();
        return std::nullopt;
    };
    for (int row = 0; row < 6; ++row)
        download(root, row);
    ASSERT_TRUE(waitUntil([&] { return !delegate->isDownLoadRunning && delegate->intIndexToDownload == 6; }));
    for (const DownloadLink& link : delegate->arrDownloadLink)
        EXPECT_FALSE(link.failed) << link.filePath.toStdString() << ": " << link.reason.toStdString();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(readFile(docs + QString("/f%1.bin").arg(i)), QByteArray(2000, char('a' + i)));
    EXPECT_EQ(server.accessTokensIssued(), issued + 2);
}

TEST_F(SugarSyncTest, ARootDownloadUnderANameTheLibraryRefusesSaysSo) {
    storeAccount();
    server.put("x.pdf", "x");
    SugarSynclistViewController& root = openBrowser();
    root.fileAttributel = root.arrFiles.at(0);
    // Four display names the library refuses; each gives a Download Failed alert and queues
    // nothing.
    for (const QString& name :
         {QString("Recents"), QString(".Private"), QString("a\\b.pdf"), QString("..")}) {
        root.fileAttributel.displayName = name;
        root.DownoloadingTheSugarSuyncFile(docs);
        ASSERT_NE(UiDriver::alert(), nullptr) << name.toStdString();
        EXPECT_EQ(UiDriver::alert()->title(), "Download Failed");
        UiDriver::tapAlert(0);
    }
    EXPECT_TRUE(delegate->arrDownloadLink.isEmpty());
}

TEST_F(SugarSyncTest, TheQueueScreenReusesItsCellsAcrossALongScroll) {
    // 400 entries appended straight to the list rather than through addDownloadLink, with the
    // index set past them all.
    for (int i = 0; i < 400; ++i)
        delegate->arrDownloadLink.append({"https://example.com/x", docs + QString("/file %1.pdf").arg(i)});
    delegate->intIndexToDownload = 400;
    rootList().getTheDownloadList();
    auto* queue = top<FileDownloadingViewController>();
    ASSERT_NE(queue, nullptr);
    ui::TableView& table = *queue->tblView;
    // Scrolls through 200 offsets 200 apart.
    for (int step = 0; step < 200; ++step)
        table.setContentOffset(QPoint(0, step * 200));
    table.reloadData();
    UiDriver::flushDeletes();
    // After deferred deletes run, live cells number at most twice the visible ones.
    EXPECT_LE(table.findChildren<ui::TableViewCell*>().size(), 2 * table.visibleCells().size());
    // The last row still shows its own name, so reused cells get fresh text.
    EXPECT_EQ(table.textOfRow({0, 399}).section(" | ", 0, 0), "file 399.pdf");
}
