/*
 * Tests drive the Dropbox file browser end to end against a fake Dropbox server: linking through a
 * loopback return or a pasted code, listing across pages, downloading into a picked folder,
 * uploading a selection, renewed and revoked tokens, logging out, closing mid-transfer,
 * screenshots and cell reuse. SetUp builds a shared session aimed at the fake server. Most tests
 * call link() before open(), so that the main list's menu shows the browser instead of starting a
 * link. open() waits until the activity indicator stops, and names() and rowOf() read the rows
 * back. Holding downloads on the server lets tests watch progress mid-transfer.
 */
#include "cloud/DropBoxFileListViewController.h"
#include "cloud/DropboxLinkFlow.h"
#include "cloud/DropboxSession.h"
#include "common/ThemedNavigationController.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shared/PasteViewController.h"
#include "support/AppHarness.h"
#include "support/CloudAppTest.h"
#include "support/HttpTestClient.h"
#include "support/MemoryCredentialBackend.h"
#include "support/fakes/FakeDropboxServer.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/ProgressAlert.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

using fnd::Paths;

namespace {
// Expectations use the localized text, so they keep matching the titles and buttons the screens
// actually show.
QString key(const char* k) {
    return fnd::Localized::string(k);
}
} // namespace

class DropBoxFileListTest : public CloudAppTest<FakeDropboxServer> {
  protected:
    // Returning on a fatal failure of the base setup keeps the session from being built against an
    // app that never came up.
    void SetUp() override {
        CloudAppTest::SetUp();
        if (HasFatalFailure())
            return;
        useFakeSession();
    }

    // The shared session, pointed at the fake service, answering to the application; its
    // link returns to a loopback port of its own.
    void useFakeSession() {
        session = new DropboxSession("testkey", "secret", DropboxSession::kRootDropbox);
        server.configure(*session);
        // Listening on port 0 lets the system pick a free loopback port; the probe closes when it
        // leaves scope, so that port is free for the session's own listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        session->redirectPort = probe.serverPort();
        session->setDelegate(delegate.get());
        // No real browser is launched; the URL is recorded instead, and tests read
        // browserOpened.isValid() to tell whether a link was started.
        session->openInBrowser = [this](const QUrl& u) { browserOpened = u; };
        DropboxSession::setSharedSession(session);
    }
    // The browser going to `url` (the service's page, or our loopback port).
    static HttpTestReply browse(const QUrl& url) {
        // Sends only the path and query as the request target, to whatever port the URL names, so
        // one helper serves both the service's page and the loopback return.
        return HttpTestClient(quint16(url.port()))
            .get(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    }
    // The whole link: the browser's visit of the service, then its return to our port.
    void link() {
        // No controller is passed; the link only reaches the browser through openInBrowser, which
        // fills browserOpened.
        session->linkFromController(nullptr);
        ASSERT_TRUE(browserOpened.isValid());
        const HttpTestReply visit = browse(browserOpened);
        // The service's page answers with a redirect whose location is the loopback return,
        // carrying the code and the state.
        ASSERT_EQ(visit.status, 302);
        // The spy is made before the return is browsed, because linkFinished can only fire once
        // the loopback port is reached.
        QSignalSpy finished(session, &DropboxSession::linkFinished);
        ASSERT_EQ(browse(QUrl::fromEncoded(visit.header("location"))).status, 200);
        // The code is exchanged for a token asynchronously, so the finish is polled for, not
        // assumed.
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() > 0; }));
        ASSERT_TRUE(session->isLinked());
        // Cleared so a later check can tell whether another link was started.
        browserOpened.clear();
    }
    // Opens the browser from the main list, as its menus do, and waits for the listing.
    DropBoxFileListViewController& open(int mode, const QStringList& files = {}) {
        // The path and selection are set before the menu action, since upload mode takes the files
        // to send from the selection.
        rootList().setCurrentPath(docs);
        rootList().setSelection(files);
        if (mode == 0)
            rootList().downoadFileFromDropBox();
        else
            rootList().uploadFileToDropBox();
        DropBoxFileListViewController* screen = top();
        // EXPECT rather than ASSERT, since this helper must return a reference; the listing is
        // then awaited and the top screen returned.
        EXPECT_NE(screen, nullptr);
        waitForListing();
        return *top();
    }
    DropBoxFileListViewController* top() const {
        return qobject_cast<DropBoxFileListViewController*>(driver().topScreen());
    }
    void waitForListing() {
        // The listing counts as done once the indicator stops; advancing the test clock by 1 then
        // lets timed UI steps after it run.
        EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return top() && !top()->activity->isAnimating(); }));
        TestClock::advance(1);
    }
    QStringList names(int section) const {
        QStringList out;
        // Each row comes back as text; keeping what precedes " | " and then " >" leaves just the
        // name, so "a | b" gives "a".
        for (const QString& row : UiDriver::rows(*top()->tblView, section))
            out << row.section(" | ", 0, 0).section(" >", 0, 0);
        return out;
    }
    // Gives -1 when no row in the section has that name.
    int rowOf(int section, const QString& name) const { return int(names(section).indexOf(name)); }
    void putRemote(const QString& path, const QByteArray& content = "x") {
        // Parent folders under the server's root are created first, so nested paths such as "/e
        // Work/inner.txt" can be written.
        QDir().mkpath(QFileInfo(server.root() + path).path());
        QFile f(server.root() + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Null when no progress alert is on screen; tests use that as "the transfer is over".
    static const widgets::ProgressAlert* progress() { return widgets::ProgressAlert::visibleAlert(); }
    // Any presented modal counts as the browser being open.
    bool browserOpen() const { return !driver().modalStack().isEmpty(); }

    DropboxSession* session = nullptr;
    QUrl browserOpened;
};

TEST_F(DropBoxFileListTest, TheMenuLinksFirstAndEveryFailedLinkSaysWhy) {
    rootList().setCurrentPath(docs);
    // Plays the browser's return to the callback, then expects the session to stay unlinked and an
    // alert titled "Dropbox" naming the reason, dismisses it and clears the recorded URL so the
    // next attempt can be seen.
    const auto linkFails = [&](const QUrl& back, const char* reason) {
        QSignalSpy finished(session, &DropboxSession::linkFinished);
        browse(back);
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() > 0; }));
        EXPECT_FALSE(session->isLinked());
        ASSERT_NE(UiDriver::alert(), nullptr) << reason;
        EXPECT_EQ(UiDriver::alert()->title(), "Dropbox");
        EXPECT_TRUE(UiDriver::alert()->message().contains(reason))
            << UiDriver::alert()->message().toStdString();
        UiDriver::tapAlert(0);
        browserOpened.clear();
    };

    // Not linked: the link starts instead of the browser.
    rootList().downoadFileFromDropBox();
    ASSERT_TRUE(browserOpened.isValid());
    EXPECT_FALSE(browserOpen());
    // A return with this link's state but a code the service never gave.
    const QUrl callback = session->redirectUri();
    // The real state from the authorize URL is reused so this return passes the state check and
    // fails only on the code.
    const QString state = QUrlQuery(browserOpened).queryItemValue("state", QUrl::FullyDecoded);
    linkFails(QUrl(callback.toString() + "?code=made-up&state=" + state), "did not take the code");
    // One whose state was altered on the way.
    rootList().downoadFileFromDropBox();
    // A new link is started first, since the previous failure ended that one.
    linkFails(QUrl(callback.toString() + "?code=x&state=altered"), "did not match");
    // Declined on the service's page.
    server.denyAuthorize = true;
    rootList().downoadFileFromDropBox();
    linkFails(QUrl::fromEncoded(browse(browserOpened).header("location")), "not allowed");
    server.denyAuthorize = false;

    link();
    // The token is stored under a key built from the account id.
    ASSERT_TRUE(credentials->items.contains("DropboxToken:" + server.accountId()));
    putRemote("/Welcome.pdf");
    DropBoxFileListViewController& screen = open(0);
    // The browser is presented modally, wrapped in a themed navigation controller.
    EXPECT_NE(qobject_cast<ThemedNavigationController*>(driver().modalStack().last()), nullptr);
    EXPECT_EQ(screen.title(), "Root");
    EXPECT_EQ(screen.strCurrentDirectory, "/");
    EXPECT_EQ(names(1), QStringList({"Welcome.pdf"}));
    EXPECT_FALSE(browserOpened.isValid());
}

TEST_F(DropBoxFileListTest, WithoutAPortTheCodeIsPastedAndWithoutAKeyDropboxIsNotSetUp) {
    // With no port, the authorize URL carries no redirect_uri and the service shows the code on
    // its page (status 200) instead of redirecting.
    session->redirectPort = 0;
    rootList().setCurrentPath(docs);
    rootList().uploadFileToDropBox();
    ASSERT_TRUE(browserOpened.isValid());
    EXPECT_FALSE(QUrlQuery(browserOpened).hasQueryItem("redirect_uri"));
    EXPECT_EQ(browse(browserOpened).status, 200);
    ui::AlertView* prompt = DropboxLinkFlow::codePrompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(UiDriver::alert(), prompt);
    // The user pastes the code the service displayed; tapping Link exchanges it and dismisses the
    // prompt.
    prompt->textFieldAtIndex(0)->insertText(server.shownCode);
    QSignalSpy finished(session, &DropboxSession::linkFinished);
    ASSERT_TRUE(UiDriver::tapAlertButton("Link"));
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return finished.count() > 0; }));
    EXPECT_TRUE(session->isLinked());
    EXPECT_EQ(UiDriver::alert(), nullptr);

    // A build without a key: tapping Dropbox says so, and nothing opens.
    DropboxSession::setSharedSession(new DropboxSession(QString(), QString(), DropboxSession::kRootDropbox));
    rootList().downoadFileFromDropBox();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->message(), "Dropbox is not set up in this build.");
    UiDriver::tapAlert(0);
    EXPECT_FALSE(browserOpen());
}

TEST_F(DropBoxFileListTest, ListsFoldersAndFilesInTheirSectionsAcrossPages) {
    link();
    // Five root entries at two per page give pages of 2, 2 and 1: the first list_folder call plus
    // two continue calls.
    server.pageSize = 2; // five entries: three pages
    putRemote("/b report.pdf");
    // 3 * 1024 * 1024 bytes is shown as "Size:3.0 MB"; the ".qqq" extension gets the fallback
    // icon.
    putRemote("/c notes.qqq", QByteArray(3 * 1024 * 1024, 'n'));
    putRemote("/d photo.JPG");
    QDir().mkpath(server.root() + "/a Music");
    QDir().mkpath(server.root() + "/e Work");
    putRemote("/e Work/inner.txt");

    DropBoxFileListViewController& root = open(0);
    EXPECT_EQ(names(0), QStringList({"a Music", "e Work"}));
    EXPECT_EQ(names(1), QStringList({"b report.pdf", "c notes.qqq", "d photo.JPG"}));
    EXPECT_EQ(server.calls.filter("list_folder/continue").size(), 2);

    // The files header counts them; rows carry the size and the fallback icon.
    ui::TableView& table = *root.tblView;
    // The returned header is deleted by the test through the unique_ptr once the checks are done.
    std::unique_ptr<QWidget> header(root.tableViewViewForHeaderInSection(&table, 1));
    ASSERT_FALSE(header->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(header->findChildren<QLabel*>().first()->text(), "[3]");
    const auto texts = [&](const ui::IndexPath& ip) {
        QStringList out;
        for (auto* l : table.cellForRowAtIndexPath(ip)->contentView()->findChildren<QLabel*>())
            out << l->text();
        return out;
    };
    // Row 1 of the files section is "c notes.qqq", the large file.
    EXPECT_TRUE(texts({1, 1}).contains("Size:3.0 MB")) << texts({1, 1}).join(",").toStdString();
    // The icon is the image view at 10,10 sized 40x40; it is compared pixel for pixel with the
    // fallback image.
    const auto isFallbackIcon = [&](int row) {
        const QImage fallback = ui::Image::named("btnotherfile-ipad.png").image();
        for (auto* v : table.cellForRowAtIndexPath({1, row})->contentView()->findChildren<ui::ImageView*>())
            if (v->geometry() == QRect(10, 10, 40, 40))
                return v->image().image() == fallback;
        ADD_FAILURE() << "no icon in row " << row;
        return false;
    };
    EXPECT_TRUE(isFallbackIcon(1));
    EXPECT_FALSE(isFallbackIcon(0));
    EXPECT_FALSE(isFallbackIcon(2)) << "the extension's case does not matter";

    // Download mode: nothing to upload here. A folder opens in the same mode, with the way back.
    EXPECT_FALSE(root.btnSelectDir->isEnabled());
    UiDriver::tapRow(table, {0, rowOf(0, "e Work")});
    ASSERT_NE(top(), &root);
    // A pushed folder lists asynchronously, so its indicator is still running right after the tap.
    EXPECT_TRUE(top()->activity->isAnimating());
    waitForListing();
    EXPECT_EQ(top()->title(), "e Work");
    EXPECT_EQ(top()->strCurrentDirectory, "/e Work");
    EXPECT_EQ(top()->DropboxViewControllerFileOperationType, 0);
    EXPECT_TRUE(names(0).isEmpty());
    // An empty folders section takes no header height.
    EXPECT_EQ(top()->tableViewHeightForHeaderInSection(top()->tblView, 0), 0);
    // Pushed screens have no left bar button; going back is left to the navigation bar.
    EXPECT_EQ(top()->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_TRUE(driver().tapBack());
    EXPECT_EQ(top(), &root);
}

TEST_F(DropBoxFileListTest, DownloadsIntoThePickedFolderWithProgressAndStaysOpen) {
    link();
    const QByteArray content(2 * 1024 * 1024 + 5, 'p');
    putRemote("/Books/Guide.pdf", content);
    makeFolder(docs + "/Inbox");
    open(0);
    // Row 0 of the folders section is "Books", the only remote folder.
    UiDriver::tapRow(*top()->tblView, {0, 0});
    waitForListing();
    DropBoxFileListViewController* folder = top();

    UiDriver::tapRow(*folder->tblView, {1, 0});
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), key("alert_download_title"));
    ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
    TestClock::advance(1);
    auto* picker = qobject_cast<PasteViewController*>(driver().topScreen());
    ASSERT_NE(picker, nullptr);
    // Choosing to download goes through the paste picker, which lets the user choose the local
    // folder.
    EXPECT_EQ(delegate->PasteFile, 1);

    // In the picker: into "Inbox", then paste here.
    server.holdDownloadsAfter = 1024 * 1024;
    int inbox = -1;
    // Picks the row whose filename is "Inbox"; the last match wins.
    for (int r = 0; r < picker->arrDictFolder.size(); ++r)
        if (picker->arrDictFolder[r].filename == "Inbox")
            inbox = r;
    ASSERT_GE(inbox, 0);
    UiDriver::tapRow(*picker->tblFilesAndFolder, {0, inbox});
    TestClock::advance(1);
    picker = qobject_cast<PasteViewController*>(driver().topScreen());
    ASSERT_NE(picker, nullptr);
    picker->showAlert();
    ASSERT_TRUE(UiDriver::tapAlertButton(key("alert_btnYes")));
    TestClock::advance(1);

    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->title(), "Downloading\nGuide.pdf");
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return progress() && progress()->progress() > 0.3; }));
    EXPECT_LT(progress()->progress(), 0.9);
    // Nothing is written locally until the download completes.
    EXPECT_FALSE(QFileInfo::exists(docs + "/Inbox/Guide.pdf"));
    EXPECT_TRUE(delegate->window->isNetworkActivityIndicatorVisible());
    server.http().release();
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !progress(); }));
    // The network activity count returns to 0 once the transfer ends.
    EXPECT_EQ(delegate->networkRequestCount(), 0);
    EXPECT_EQ(readFile(docs + "/Inbox/Guide.pdf"), content);
    EXPECT_EQ(top(), folder) << "the browser stays open";
    EXPECT_EQ(UiDriver::alert(), nullptr);

    // A file gone from Dropbox: the alert goes, the failure shows, nothing is written.
    server.holdDownloadsAfter = -1;
    QFile::remove(server.root() + "/Books/Guide.pdf");
    makeFile(docs + "/Inbox/Guide.pdf", QByteArray("mine"));
    // downloadPath is still "/Books/Guide.pdf" from the earlier tap, now deleted on the server;
    // the existing "mine" file must survive and no partial file may be left.
    folder->DownoloadingTheDropBoxFile(docs + "/Inbox");
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !progress(); }));
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Download Failed");
    EXPECT_TRUE(UiDriver::alert()->message().contains("no longer in your Dropbox"));
    EXPECT_EQ(readFile(docs + "/Inbox/Guide.pdf"), "mine");
    EXPECT_EQ(tree(docs + "/Inbox"), QStringList({"Guide.pdf"}));
    UiDriver::tapAlert(0);
}

TEST_F(DropBoxFileListTest, ARemoteNameNeverLeadsOutOfTheChosenFolder) {
    link();
    DropBoxFileListViewController& screen = open(0);
    const QString inbox = makeFolder(docs + "/Inbox");
    // Each of these names either leaves no file name to write or contains a backslash; every one
    // must be refused before any request, with no progress alert.
    for (const char* remote : {"/..", "/", "/a/.", "", "/a\\b.pdf"}) {
        screen.downloadPath = remote;
        screen.DownoloadingTheDropBoxFile(inbox);
        EXPECT_EQ(progress(), nullptr) << remote;
        ASSERT_NE(UiDriver::alert(), nullptr) << remote;
        EXPECT_EQ(UiDriver::alert()->title(), "Download Failed");
        UiDriver::tapAlert(0);
    }
    // The predicate is always false, so this is only a 100 ms wait, giving any stray request time
    // to reach the server.
    FakeHttpServer::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(server.calls.filter("download").isEmpty());
    EXPECT_EQ(tree(inbox), QStringList());
}

TEST_F(DropBoxFileListTest, UploadsTheSelectionIntoTheFolderShownAndGoesOnPastAFailure) {
    link();
    QDir().mkpath(server.root() + "/Up");
    makeFile(docs + "/a.pdf", QByteArray("first"));
    makeFile(docs + "/b.pdf", QByteArray("second"));
    makeFile(docs + "/c.txt", QByteArray("third"));
    // Only the upload of b.pdf fails with a 409 insufficient-space error; returning nullopt lets
    // every other request reach the fake server's normal handling.
    server.intercept = [](const QByteArray& endpoint,
                          const QJsonObject& arg) -> std::optional<FakeHttpResponse> {
        if (endpoint == "/2/files/upload" && arg.value("path").toString().endsWith("/b.pdf"))
            return FakeDropboxServer::apiError(
                409, "path/insufficient_space/",
                {{".tag", "path"}, {"reason", QJsonObject{{".tag", "insufficient_space"}}}});
        return std::nullopt;
    };
    DropBoxFileListViewController& root = open(1, {"a.pdf", "b.pdf", "c.txt"});
    // The upload button is enabled only in upload mode.
    EXPECT_TRUE(root.btnSelectDir->isEnabled());
    UiDriver::tapRow(*root.tblView, {0, rowOf(0, "Up")});
    waitForListing();
    DropBoxFileListViewController* up = top();
    // The pushed folder carries the same files to upload, with its counter back at 0.
    EXPECT_EQ(up->arrFilesToUpload, root.arrFilesToUpload);
    EXPECT_EQ(up->counter, 0);

    ASSERT_TRUE(driver().tapBarButton(key("dropbox_btnUploadHere")));
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->title(), "Uploading \n a.pdf");
    // Each poll advances the clock a little so the timed steps between uploads run; the browser
    // closes once all three are done.
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] {
        TestClock::advance(0.01);
        return !browserOpen();
    }));
    EXPECT_EQ(progress(), nullptr);
    // b.pdf is attempted between a.pdf and c.txt, so one failure does not stop the rest.
    EXPECT_EQ(server.calls.filter("/2/files/upload").join(","),
              "/2/files/upload /Up/a.pdf,/2/files/upload /Up/b.pdf,/2/files/upload /Up/c.txt");
    EXPECT_EQ(readFile(server.root() + "/Up/a.pdf"), "first");
    EXPECT_EQ(readFile(server.root() + "/Up/c.txt"), "third");
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/Up/b.pdf"));
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/a.pdf")) << "only the folder shown receives";
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Upload Failed");
    // The failure alert names only the file that failed.
    EXPECT_TRUE(UiDriver::alert()->message().contains("b.pdf")) << UiDriver::alert()->message().toStdString();
    EXPECT_FALSE(UiDriver::alert()->message().contains("a.pdf"));
    UiDriver::tapAlert(0);

    // Nothing selected: the browser closes at once.
    open(1, {});
    ASSERT_TRUE(driver().tapBarButton(key("dropbox_btnUploadHere")));
    TestClock::advance(1);
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(UiDriver::alert(), nullptr);
}

TEST_F(DropBoxFileListTest, AnExpiredLinkIsRenewedAndARevokedOneAsksForARelink) {
    link();
    putRemote("/x.txt");
    // With the access token expired, the listing still succeeds without an alert, the token being
    // renewed from the refresh token.
    server.expireAccessTokens();
    open(0);
    EXPECT_EQ(names(1), QStringList({"x.txt"}));
    EXPECT_EQ(UiDriver::alert(), nullptr);
    UiDriver::flushDeletes();
    top()->dismissViewControllerAnimated(false);
    TestClock::advance(1);

    server.expireAccessTokens();
    // Once the refresh token is revoked too, renewal fails: the list stays empty, its header asks
    // for a new link, and an alert offers Relink.
    server.revokeRefreshTokens();
    DropBoxFileListViewController& screen = open(0);
    EXPECT_TRUE(names(1).isEmpty());
    ASSERT_NE(screen.tblView->tableHeaderView(), nullptr);
    const auto labels = screen.tblView->tableHeaderView()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.first()->text().contains("Link the account again"))
        << labels.first()->text().toStdString();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Dropbox Session Ended");
    TestClock::advance(1);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, screenshotDir() + "/dropbox-ipad-relink.png"));
    ASSERT_TRUE(UiDriver::tapAlertButton("Relink"));
    // Relink starts a new link through the browser.
    EXPECT_TRUE(browserOpened.isValid());
}

TEST_F(DropBoxFileListTest, LogOutForgetsTheAccountAndClosesTheBrowser) {
    link();
    open(0);
    ASSERT_TRUE(driver().tapBarButton(key("dropbox_btnLogout")));
    TestClock::advance(1);
    EXPECT_FALSE(browserOpen());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Account Unlinked!");
    EXPECT_EQ(UiDriver::alert()->message(), "Your dropbox account has been unlinked");
    EXPECT_FALSE(session->isLinked());
    // No credential under a "Dropbox" prefix may remain.
    for (const QString& item : credentials->items.keys())
        EXPECT_FALSE(item.startsWith("Dropbox")) << item.toStdString();
    // The token is revoked on the service asynchronously, once.
    EXPECT_TRUE(FakeHttpServer::waitUntil([&] { return server.revokeCount() == 1; }));
    UiDriver::tapAlert(0);

    rootList().downoadFileFromDropBox();
    // After logging out, the same menu choice starts a link instead of opening the browser.
    EXPECT_TRUE(browserOpened.isValid()) << "the next choice links again";
}

TEST_F(DropBoxFileListTest, ABrowserClosedMidTransferHearsNothingMoreAndLeavesNothing) {
    link();
    putRemote("/big.bin", QByteArray(2 * 1024 * 1024, 'b'));
    DropBoxFileListViewController& screen = open(0);
    // Holding after 256 KiB of the 2 MiB file keeps the download pending while the browser is
    // closed.
    server.holdDownloadsAfter = 256 * 1024;
    screen.downloadPath = "/big.bin";
    screen.DownoloadingTheDropBoxFile(docs);
    ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return server.http().heldCount() > 0; }));
    screen.dismissViewControllerAnimated(false);
    TestClock::advance(1);
    // Flushing pending deletes destroys the closed screen before the held data is released.
    UiDriver::flushDeletes();
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(progress(), nullptr) << "the progress alert goes with the browser";
    server.http().release();
    // Only a 200 ms wait, so the released data has time to arrive; no file, partial or whole, may
    // appear.
    FakeHttpServer::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(QFileInfo::exists(docs + "/big.bin"));
    EXPECT_TRUE(tree(docs).filter("big.bin").isEmpty()) << tree(docs).join(",").toStdString();
}

TEST_F(DropBoxFileListTest, Screenshots) {
    const QString dir = screenshotDir();
    putRemote("/Invoices 2025.pdf", QByteArray(180 * 1024, 'i'));
    putRemote("/Holiday plan.docx", QByteArray(2600 * 1024, 'h'));
    putRemote("/Reading list.txt", QByteArray(3 * 1024, 't'));
    QDir().mkpath(server.root() + "/Camera Uploads");
    QDir().mkpath(server.root() + "/Shared with me");
    // Each device relaunches the app, so the documents path, stored credentials and session are
    // all rebuilt before any step.
    for (const ShotDevice& device : shotDevices()) {
        const QString& name = device.name;
        relaunchOn(device);
        docs = Paths::documents();
        credentials->items.clear();
        useFakeSession();
        // The code-paste prompt of a build without a loopback port.
        const auto port = std::exchange(session->redirectPort, 0);
        rootList().setCurrentPath(docs);
        rootList().uploadFileToDropBox();
        ASSERT_NE(DropboxLinkFlow::codePrompt(), nullptr);
        shootBothOrientations("dropbox-" + name + "-code");
        ASSERT_TRUE(UiDriver::tapAlertButton("Cancel"));
        session->redirectPort = port;
        link();
        makeFile(docs + "/Draft.pdf", 10);
        open(1, {"Draft.pdf"});
        shootBothOrientations("dropbox-" + name);
        // 1 MiB held out of the 2600 KiB file puts progress near 0.39, past the 0.3 waited for.
        server.holdDownloadsAfter = 1024 * 1024;
        top()->downloadPath = "/Holiday plan.docx";
        top()->DownoloadingTheDropBoxFile(docs);
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return progress() && progress()->progress() > 0.3; }));
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                         QStringLiteral("%1/dropbox-%2-downloading.png").arg(dir, name)));
        server.http().release();
        ASSERT_TRUE(FakeHttpServer::waitUntil([&] { return !progress(); }));
        server.holdDownloadsAfter = -1;
    }
}

TEST_F(DropBoxFileListTest, RowsReuseTheirCellsAcrossALongScroll) {
    link();
    // Names are padded to three digits, so "file 7" becomes "file 007.pdf" and the last one is
    // "file 599.pdf".
    for (int i = 0; i < 600; ++i)
        putRemote(QString("/file %1.pdf").arg(i, 3, 10, QChar('0')));
    DropBoxFileListViewController& screen = open(0);
    ui::TableView& table = *screen.tblView;
    ASSERT_EQ(table.numberOfRowsInSection(1), 600);
    // 300 steps of 150 pixels scroll through the list, so cells leave the screen and are reused
    // for the next rows.
    for (int step = 0; step < 300; ++step)
        table.setContentOffset(QPoint(0, step * 150));
    table.reloadData();
    UiDriver::flushDeletes();
    EXPECT_LE(table.findChildren<ui::TableViewCell*>().size(), 2 * table.visibleCells().size())
        << "cells leaving the screen come back for the next rows";
    EXPECT_EQ(names(1).last(), "file 599.pdf");
}
