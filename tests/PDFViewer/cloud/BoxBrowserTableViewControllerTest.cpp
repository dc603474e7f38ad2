/*
 * Tests the Box browser screen against a fake Box service, covering sign-in through an outside
 * browser and a local redirect, listing folders apart from files, downloading into the library
 * root, uploading the main list's selection, failures, closing the screen mid-work, logout and
 * screenshots. BoxBrowserTest installs a fresh BoxSession aimed at the fake server as the shared
 * session; signedIn seeds stored tokens and then installs a new session so it picks them up. open
 * drives the main list's own menu actions and waits for the first listing, and the row and label
 * helpers read what the table shows. Tests call signedIn before open, and call waitForListing
 * after every move to another folder.
 */
#include "cloud/BoxBrowserTableViewController.h"
#include "cloud/BoxClient.h"
#include "cloud/BoxLoginScreen.h"
#include "cloud/BoxSession.h"
#include "common/ThemedNavigationController.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "support/AppHarness.h"
#include "support/CloudAppTest.h"
#include "support/HttpTestClient.h"
#include "support/MemoryCredentialBackend.h"
#include "support/fakes/FakeBoxServer.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/ActivityPanel.h"
#include "widgets/ProgressAlert.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QUrlQuery>

using fnd::Paths;

namespace {
// Expected titles come from the localized strings, so the checks follow the current translation
// instead of fixed English text.
QString key(const char* k) {
    return fnd::Localized::string(k);
}
QByteArray target(const QUrl& url) {
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}
} // namespace

class BoxBrowserTest : public CloudAppTest<FakeBoxServer> {
  protected:
    void SetUp() override {
        CloudAppTest::SetUp();
        // A fatal failure in the base setup means the fake server may not be usable, so the
        // session is not installed.
        if (HasFatalFailure())
            return;
        useFakeSession();
    }

    // The shared session, pointed at the fake service.
    void useFakeSession() {
        // Each call builds a new session and makes it the shared one, so a session created after
        // credentials change reads them as they now are.
        session = new BoxSession("boxclient", "boxsecret");
        server.configure(*session);
        // The sign-in URL is recorded instead of opened, so the test can act as the browser and
        // read redirect_uri from it.
        session->openInBrowser = [this](const QUrl& u) { browserOpened = u; };
        BoxSession::setShared(session);
        // Waits until no keychain work is pending, so checks on sign-in state or stored
        // credentials do not race with work started by the new session.
        ASSERT_TRUE(FakeHttpServer::waitUntil([] { return fnd::Keychain::pendingCount() == 0; }));
    }
    // Signed in as an earlier run left it.
    void signedIn() {
        // The fake server issues a real access and refresh token pair, so later API calls with
        // them succeed.
        QString refresh;
        const QString access = server.grantTokens(&refresh);
        // Stored as compact JSON under BoxAccount, which is where the sign-in test finds the
        // account after a browser sign-in.
        credentials->items.insert("BoxAccount",
                                  QString::fromUtf8(QJsonDocument(QJsonObject{{"user", server.login()},
                                                                              {"access_token", access},
                                                                              {"refresh_token", refresh}})
                                                        .toJson(QJsonDocument::Compact)));
        // The session is rebuilt after the credentials are written; the previous session would not
        // see them, and isSignedIn checks that the new one did.
        useFakeSession();
        ASSERT_TRUE(session->isSignedIn());
    }
    // Opens the browser from the main list, as its menus do, and waits for the listing.
    BoxBrowserTableViewController& open(bool upload, const QStringList& files = {}) {
        // The current path and the selection are set first because the upload action takes its
        // files from the selection, as full paths under the current folder.
        rootList().setCurrentPath(docs);
        rootList().setSelection(files);
        if (upload)
            rootList().uploadFileToBoxnet();
        else
            rootList().btnBoxNetClicked();
        // An expectation rather than an assertion, since this helper returns a reference and
        // cannot return early.
        EXPECT_NE(top(), nullptr);
        waitForListing();
        return *top();
    }
    BoxBrowserTableViewController* top() const {
        return qobject_cast<BoxBrowserTableViewController*>(driver().topScreen());
    }
    void waitForListing() {
        // A listing is done when the activity indicator stops, or when the title turns to Error
        // after a failed listing; the extra clock second lets timers queued after the listing
        // fire.
        EXPECT_TRUE(FakeHttpServer::waitUntil(
            [&] { return top() && (!top()->activity->isAnimating() || top()->title() == "Error"); }));
        TestClock::advance(1);
    }
    QStringList names(int section) const {
        QStringList out;
        // Keeps only the name part of a row: for a row reading "d Work > | 3", cutting at " | "
        // gives "d Work >" and cutting that at " >" gives "d Work".
        for (const QString& row : UiDriver::rows(*top()->tblView, section))
            out << row.section(" | ", 0, 0).section(" >", 0, 0);
        return out;
    }
    QStringList texts(const ui::IndexPath& ip) const {
        QStringList out;
        // Collects every label in the cell, so checks can look for one line such as the size
        // without knowing the layout.
        for (auto* l : top()->tblView->cellForRowAtIndexPath(ip)->contentView()->findChildren<QLabel*>())
            out << l->text();
        return out;
    }
    void putRemote(const QString& relative, const QByteArray& content = "x") {
        // The parent folders are made first, so nested names such as "d Work/inner.txt" show up as
        // a folder holding a file.
        QDir().mkpath(QFileInfo(server.root() + "/" + relative).path());
        QFile f(server.root() + "/" + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Null when no progress alert is visible, which the tests use as the sign that a download has
    // ended.
    static const widgets::ProgressAlert* progress() { return widgets::ProgressAlert::visibleAlert(); }
    bool browserOpen() const { return top() != nullptr; }

    BoxSession* session = nullptr;
    QUrl browserOpened;
};

TEST_F(BoxBrowserTest, TheMenuSignsInThroughTheBrowserThenBrowsesTheRoot) {
    putRemote("Welcome.pdf");
    rootList().setCurrentPath(docs);
    rootList().btnBoxNetClicked();
    TestClock::advance(1);
    auto* login = qobject_cast<BoxLoginScreen*>(driver().topScreen());
    ASSERT_NE(login, nullptr) << "nobody signed in: the sign-in shows first";
    ASSERT_NE(login->btnSignIn, nullptr);
    login->btnSignIn->onTap(login->btnSignIn);
    ASSERT_TRUE(browserOpened.isValid());
    EXPECT_FALSE(login->lblStatus->text().isEmpty());

    // A return with another state is refused and the sign-in waits on.
    const QUrl redirect(QUrlQuery(browserOpened).queryItemValue("redirect_uri", QUrl::FullyDecoded));
    HttpTestClient stray(quint16(redirect.port()));
    // A callback whose state differs from the one the app sent gets 400, and the sign-in stays
    // open with nobody signed in.
    EXPECT_EQ(stray.get("/callback?code=x&state=not-ours").status, 400);
    TestClock::advance(1);
    EXPECT_EQ(driver().topScreen(), login);
    EXPECT_TRUE(BoxLoginScreen::signedInUser().isEmpty());

    // The browser signs in and comes back; the browser screen follows.
    HttpTestClient browser(server.http().port());
    // The fake authorize page answers 302 to the redirect with a code; following that location
    // finishes the sign-in.
    const HttpTestReply visit = browser.get(target(browserOpened));
    ASSERT_EQ(visit.status, 302);
    const QUrl back = QUrl::fromEncoded(visit.header("location"));
    HttpTestClient returning(quint16(back.port()));
    EXPECT_EQ(returning.get(target(back)).status, 200);
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !BoxLoginScreen::signedInUser().isEmpty(); }));
    EXPECT_EQ(BoxLoginScreen::signedInUser(), server.login());
    ASSERT_TRUE(credentials->items.contains("BoxAccount"));
    TestClock::advance(1);
    ASSERT_NE(top(), nullptr);
    // The browser is presented inside a themed navigation controller, on top of the modal stack.
    EXPECT_NE(qobject_cast<ThemedNavigationController*>(driver().modalStack().last()), nullptr);
    waitForListing();
    EXPECT_EQ(top()->title(), key("boxBrowser_bartitle"));
    EXPECT_EQ(top()->folderID, "0");
    EXPECT_EQ(names(1), QStringList({"Welcome.pdf"}));
    EXPECT_EQ(delegate->cloundFileType, 3);
    // In browse mode the Select button stays off because there is nothing to upload.
    EXPECT_FALSE(top()->btnSelect->isEnabled()) << "browsing: nothing to upload";
}

TEST_F(BoxBrowserTest, SplitsFoldersFromFilesAndATappedFileRowIsAboutThatFile) {
    signedIn();
    // Sizes one byte either side of 1 MiB: 1048575 bytes is shown as 1024 KB, while 1048576 bytes
    // crosses into 1.0 MB.
    putRemote("a first.pdf", QByteArray(1048575, 'a'));
    QDir().mkpath(server.root() + "/b Folder");
    putRemote("c second.qqq", QByteArray(1048576, 'c'));
    putRemote("d Work/inner.txt");
    makeFile(docs + "/Inbox/keep.txt", QByteArray("k"));
    rootList().setCurrentPath(docs + "/Inbox");

    BoxBrowserTableViewController& root = open(false);
    EXPECT_EQ(names(0), QStringList({"b Folder", "d Work"}));
    EXPECT_EQ(names(1), QStringList({"a first.pdf", "c second.qqq"}));
    EXPECT_TRUE(texts({1, 0}).contains("Size:1024 KB")) << texts({1, 0}).join(",").toStdString();
    EXPECT_TRUE(texts({1, 1}).contains("Size:1.0 MB")) << texts({1, 1}).join(",").toStdString();
    for (const QString& text : texts({0, 0}))
        EXPECT_FALSE(text.startsWith("Total:")) << "no count the listing does not carry";
    std::unique_ptr<QWidget> header(root.tableViewViewForHeaderInSection(root.tblView, 1));
    ASSERT_FALSE(header->findChildren<QLabel*>().isEmpty());
    // The file section's header shows how many files it holds, two here.
    EXPECT_EQ(header->findChildren<QLabel*>().first()->text(), "[2]");
    EXPECT_EQ(root.navigationItem().leftBarButtonItem(), nullptr);

    // A folder opens in its own screen, titled with its name, with the way back.
    UiDriver::tapRow(*root.tblView, {0, 1});
    ASSERT_NE(top(), &root);
    waitForListing();
    EXPECT_EQ(top()->title(), "d Work");
    EXPECT_EQ(top()->folderID, server.idOf("d Work"));
    EXPECT_EQ(names(1), QStringList({"inner.txt"}));
    // Counts the folder listing calls so far, so returning to the root can be shown to list again
    // instead of reusing old rows.
    const int listings = int(server.calls.filter("/items").size());
    EXPECT_TRUE(driver().tapBack());
    EXPECT_EQ(top(), &root);
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return server.calls.filter("/items").size() > listings; }))
        << "coming back lists again";
    // The root is filled again only once the new listing is back, so the download below waits for
    // arrFiles.
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return root.arrFiles.size() == 2; }));

    // The first file row asks about the first file, not the first entry.
    UiDriver::tapRow(*root.tblView, {1, 0});
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), key("alert_download_title"));
    // Row 0 of the file section maps to arrFiles[0], not to the first entry overall, which would
    // be a folder.
    EXPECT_EQ(root.index, 0);
    // The fake server pauses each download after 512 KB; for a file of about 1 MB that is about
    // half, so progress above 0.2 can be seen before release.
    server.holdDownloadsAfter = 512 * 1024;
    ASSERT_TRUE(UiDriver::tapAlertButton("Yes"));
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->title(), "Downloading\na first.pdf");
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return progress() && progress()->progress() > 0.2; }));
    server.http().release();
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !progress(); }));
    TestClock::advance(1);
    // The download lands in the library root even though the main list was showing Inbox.
    EXPECT_EQ(readFile(docs + "/a first.pdf"), QByteArray(1048575, 'a')) << "into the library root";
    EXPECT_FALSE(QFileInfo::exists(docs + "/Inbox/a first.pdf"));
    EXPECT_FALSE(browserOpen()) << "a finished download closes the browser";
    EXPECT_EQ(UiDriver::alert(), nullptr);
}

TEST_F(BoxBrowserTest, AFailedDownloadLeavesTheFileAndTheBrowserAndUnsafeNamesGetNowhere) {
    signedIn();
    putRemote("report.pdf", "new");
    makeFile(docs + "/report.pdf", QByteArray("mine"));
    BoxBrowserTableViewController& screen = open(false);
    // The remote file is removed after the listing, so the row still exists but its download
    // fails.
    QFile::remove(server.root() + "/report.pdf");
    UiDriver::tapRow(*screen.tblView, {1, 0});
    ASSERT_TRUE(UiDriver::tapAlertButton("Yes"));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !progress(); }));
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Error");
    EXPECT_EQ(UiDriver::alert()->message(),
              "\u201creport.pdf\u201d could not be downloaded. " + BoxClient::readableError(8));
    UiDriver::tapAlert(0);
    // The failed download leaves the local file of the same name as it was, and the browser stays
    // open.
    EXPECT_EQ(readFile(docs + "/report.pdf"), "mine");
    EXPECT_TRUE(browserOpen());
    EXPECT_EQ(top(), &screen);

    // "No" does nothing; names that would reach the private or a special folder are refused.
    UiDriver::tapRow(*screen.tblView, {1, 0});
    ASSERT_TRUE(UiDriver::tapAlertButton("No"));
    EXPECT_EQ(progress(), nullptr);
    const int before = server.http().requestCount();
    // Names that would reach the private folder or a special folder are refused with an error
    // before any request is made, which the request count before and after confirms.
    for (const char* name : {".Private", "private", "Recents", "Backup"}) {
        BoxEntry entry;
        entry.id = server.idOf("report.pdf");
        entry.name = name;
        screen.arrFiles = {entry};
        screen.downloadFile(0);
        EXPECT_EQ(progress(), nullptr) << name;
        ASSERT_NE(UiDriver::alert(), nullptr) << name;
        EXPECT_EQ(UiDriver::alert()->title(), "Error");
        UiDriver::tapAlert(0);
    }
    EXPECT_EQ(server.http().requestCount(), before);
}

TEST_F(BoxBrowserTest, AFailedListingSaysErrorAndLeavesTheWayOut) {
    signedIn();
    rootList().setCurrentPath(docs);
    delegate->cloundFileType = 3;
    // A folder id that fails to list, opened directly the way the menus present the browser.
    auto screen = std::make_unique<BoxBrowserTableViewController>("424242");
    BoxBrowserTableViewController* raw = screen.get();
    rootList().presentViewController(std::make_unique<ThemedNavigationController>(std::move(screen)), false);
    waitForListing();
    EXPECT_EQ(raw->title(), "Error");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Error");
    EXPECT_EQ(UiDriver::alert()->message(), BoxClient::readableError(8));
    UiDriver::tapAlert(0);
    // The failure reason is kept on the screen to show in place of the rows, and both lists stay
    // empty.
    EXPECT_EQ(raw->listingFailure(), BoxClient::readableError(8)) << "said where the rows would be too";
    EXPECT_TRUE(raw->arrFolder.isEmpty() && raw->arrFiles.isEmpty());
    // Cancel still closes the browser after a failed listing.
    EXPECT_TRUE(driver().tapBarButton(key("alert_btnCancel")));
    TestClock::advance(1);
    EXPECT_FALSE(browserOpen());
}

TEST_F(BoxBrowserTest, UploadsTheSelectionInOrderUnderABlockingPanelAndNamesEveryFailure) {
    signedIn();
    QDir().mkpath(server.root() + "/Up");
    putRemote("Up/c.TXT", "theirs"); // a name clash: the service refuses with 409
    makeFile(docs + "/a.pdf", QByteArray("first"));
    makeFile(docs + "/b.pdf", QByteArray("second"));
    makeFile(docs + "/c.TXT", QByteArray("third"));
    int uploads = 0;
    // Fails only the second upload request with a 500; since files go in selection order, that is
    // b.pdf.
    server.intercept = [&](const FakeHttpRequest& r) -> std::optional<FakeHttpResponse> {
        if (r.path == "/api/2.0/files/content" && ++uploads == 2)
            return FakeBoxServer::apiError(500, "internal_server_error");
        return std::nullopt;
    };
    BoxBrowserTableViewController& root = open(true, {"a.pdf", "b.pdf", "c.TXT"});
    EXPECT_EQ(delegate->arrSelectedFiles, QStringList({docs + "/a.pdf", docs + "/b.pdf", docs + "/c.TXT"}));
    EXPECT_TRUE(root.btnSelect->isEnabled());
    UiDriver::tapRow(*root.tblView, {0, 0});
    waitForListing();
    BoxBrowserTableViewController* up = top();
    ASSERT_NE(up, &root);
    // The pushed Up folder starts with its upload counter at zero.
    EXPECT_EQ(up->counter, 0);

    ASSERT_TRUE(driver().tapBarButton("Select"));
    const widgets::ActivityPanel* panel = widgets::ActivityPanel::showingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title(), "Uploading a.pdf");
    // The blocking panel is hosted on the navigation controller's view, so the bar buttons are
    // covered as well.
    EXPECT_EQ(panel->hostView(), up->navigationController()->view()) << "the bars are covered too";
    EXPECT_EQ(delegate->strUploadFile, docs + "/a.pdf");
    // Nothing else starts while the files go.
    EXPECT_TRUE(up->isUploading());
    // While uploading, Select, Logout and Cancel taps are refused, and even a direct tap on Select
    // starts nothing more, as the final count of three uploads shows.
    EXPECT_FALSE(driver().tapBarButton("Select"));
    EXPECT_FALSE(driver().tapBarButton("Logout"));
    EXPECT_FALSE(driver().tapBarButton(key("alert_btnCancel")));
    up->btnSelect->onTap(up->btnSelect);

    ASSERT_TRUE(FakeHttpServer::waitUntil([&] {
        // The clock is advanced in small steps inside the wait, so timed steps between one file
        // and the next can run.
        TestClock::advance(0.01);
        return !browserOpen();
    }));
    EXPECT_EQ(widgets::ActivityPanel::showingPanel(), nullptr);
    EXPECT_EQ(uploads, 3) << "each file once";
    EXPECT_EQ(readFile(server.root() + "/Up/a.pdf"), "first");
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/Up/b.pdf"));
    // The name clash leaves the remote c.TXT with its old content instead of overwriting it.
    EXPECT_EQ(readFile(server.root() + "/Up/c.TXT"), "theirs");
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/a.pdf")) << "only the folder shown receives";
    EXPECT_TRUE(delegate->arrSelectedFiles.isEmpty());
    // The browser closes, but not as after success: each failed file is named with its reason.
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Upload Failed");
    const QStringList lines = UiDriver::alert()->message().split('\n');
    // One line per failed file, with a reason that tells the 500 apart from the name clash.
    ASSERT_EQ(lines.size(), 2) << UiDriver::alert()->message().toStdString();
    EXPECT_TRUE(lines[0].contains("b.pdf") && lines[0].contains("not available")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("c.TXT") && lines[1].contains("already in this Box folder"))
        << lines[1].toStdString();
    UiDriver::tapAlert(0);

    // Nothing selected: the browser closes at once.
    open(true, {});
    // With an empty selection Select closes the browser at once, without a panel.
    ASSERT_TRUE(driver().tapBarButton("Select"));
    TestClock::advance(1);
    EXPECT_FALSE(browserOpen());
}

TEST_F(BoxBrowserTest, ABrowserClosedBeforeItsUploadGoesSendsNothingAndHearsNothing) {
    signedIn();
    makeFile(docs + "/a.pdf", QByteArray("first"));
    BoxBrowserTableViewController& screen = open(true, {"a.pdf"});
    ASSERT_TRUE(driver().tapBarButton("Select"));
    // Closing the browser right after Select, before any upload request goes out.
    screen.dismissViewControllerAnimated(false);
    UiDriver::flushDeletes();
    TestClock::advance(1);
    // A predicate that is never true just waits out the given time, letting any late network work
    // run before the checks.
    FakeHttpServer::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(widgets::ActivityPanel::showingPanel(), nullptr);
    EXPECT_TRUE(server.calls.filter("/files/content").isEmpty());
    // The selection is kept because no upload finished.
    EXPECT_EQ(delegate->arrSelectedFiles, QStringList({docs + "/a.pdf"})) << "the upload did not finish";
}

TEST_F(BoxBrowserTest, ABrowserClosedMidDownloadStopsItAndLeavesNothing) {
    signedIn();
    putRemote("big.bin", QByteArray(2 * 1024 * 1024, 'b'));
    BoxBrowserTableViewController& screen = open(false);
    // Holding downloads after 256 KB of a 2 MB file keeps the request open while the browser is
    // closed.
    server.holdDownloadsAfter = 256 * 1024;
    UiDriver::tapRow(*screen.tblView, {1, 0});
    ASSERT_TRUE(UiDriver::tapAlertButton("Yes"));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0; }));
    screen.dismissViewControllerAnimated(false);
    TestClock::advance(1);
    UiDriver::flushDeletes();
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(progress(), nullptr) << "the progress alert goes with the browser";
    // The held data is released only after the browser has gone, and no partial or finished file
    // may appear anywhere under the documents folder.
    server.http().release();
    FakeHttpServer::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(tree(docs).filter("big.bin").isEmpty()) << tree(docs).join(",").toStdString();
}

TEST_F(BoxBrowserTest, LogoutForgetsTheUserAndClosesTheBrowser) {
    signedIn();
    open(false);
    ASSERT_TRUE(driver().tapBarButton("Logout"));
    TestClock::advance(1);
    EXPECT_FALSE(browserOpen());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), key("logout_alert_title"));
    EXPECT_EQ(UiDriver::alert()->message(), "Your Box account has been unlinked.");
    UiDriver::tapAlert(0);
    EXPECT_TRUE(BoxLoginScreen::signedInUser().isEmpty());
    EXPECT_TRUE(FakeHttpServer::waitUntil(
        [&] { return !credentials->items.contains("BoxAccount") && server.revokeCount() == 1; }));

    rootList().btnBoxNetClicked();
    TestClock::advance(1);
    EXPECT_NE(qobject_cast<BoxLoginScreen*>(driver().topScreen()), nullptr)
        << "the next choice signs in again";
}

TEST_F(BoxBrowserTest, Screenshots) {
    const QString dir = screenshotDir();
    for (const ShotDevice& device : shotDevices()) {
        const QString& name = device.name;
        relaunchOn(device);
        // Each relaunch can move the documents folder, and the stored account is cleared so the
        // sign-in screen shows first.
        docs = Paths::documents();
        credentials->items.clear();
        useFakeSession();
        putRemote("Invoices 2025.pdf", QByteArray(180 * 1024, 'i'));
        putRemote("Holiday plan.docx", QByteArray(2600 * 1024, 'h'));
        putRemote("Reading list.txt", QByteArray(3 * 1024, 't'));
        QDir().mkpath(server.root() + "/Camera Uploads");
        QDir().mkpath(server.root() + "/Shared with me");
        makeFile(docs + "/Draft.pdf", 10);

        // The sign-in, then the browser in upload mode.
        rootList().setCurrentPath(docs);
        rootList().btnBoxNetClicked();
        TestClock::advance(1);
        auto* login = qobject_cast<BoxLoginScreen*>(driver().topScreen());
        ASSERT_NE(login, nullptr);
        login->btnSignIn->onTap(login->btnSignIn);
        shootBothOrientations("box-" + name + "-signin");
        // Cancelling the sign-in screen ends the pending sign-in, so a late browser return would
        // be ignored.
        login->finishWithResult(BoxLoginScreen::Cancelled);
        TestClock::advance(1);
        UiDriver::flushDeletes();
        EXPECT_FALSE(session->isSigningIn()) << "a closed sign-in takes no return";
        signedIn();
        open(true, {"Draft.pdf"});
        shootBothOrientations("box-" + name);
        TestClock::advance(1);
        top()->showIndicator("Uploading Draft.pdf");
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/box-%2-uploading.png").arg(dir, name)));
        delegate->hideActivityIndicator();
        server.holdDownloadsAfter = 1024 * 1024;
        // Starts a download straight from the screen, and the capture waits until progress passes
        // 0.3 so the bar shows partly filled.
        top()->downloadFile(0);
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return progress() && progress()->progress() > 0.3; }));
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/box-%2-downloading.png").arg(dir, name)));
        server.http().release();
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !progress(); }));
        server.holdDownloadsAfter = -1;

        // A folder that cannot be listed: the reason where the rows would be.
        EXPECT_FALSE(browserOpen()) << "a finished download closes the browser";
        rootList().presentViewController(std::make_unique<ThemedNavigationController>(
                                             std::make_unique<BoxBrowserTableViewController>("424242")),
                                         false);
        waitForListing();
        ASSERT_NE(UiDriver::alert(), nullptr);
        UiDriver::tapAlert(0);
        shootBothOrientations("box-" + name + "-failed");
    }
}
