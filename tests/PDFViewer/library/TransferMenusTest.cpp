/*
 * Tests the list's transfer menus: the download sheet, the upload sheet, the entry points for
 * Dropbox, Box, SugarSync and FTP, and the download panel. It swaps in RecordingScreens as the
 * screen maker. Every screen the list asks for is recorded as a Made with its kind, url, mode and
 * files, and comes back as a PendingScreen titled by its kind. Tests can then compare the list of
 * requests and the title of the screen that appears. The fixture installs a fresh Dropbox session
 * with a hook that captures browser URLs, points the list at documents, and sets the delegate's
 * cloundFileType to kUntouched. That lets each case tell whether the code under test wrote that
 * field.
 */
#include "FTP/ListController.h"
#include "FTP/PastelistViewController.h"
#include "cloud/BoxLoginScreen.h"
#include "cloud/DropBoxFileListViewController.h"
#include "cloud/DropboxSession.h"
#include "common/PendingScreen.h"
#include "common/ThemedNavigationController.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/NetworkStatusMonitor.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shell/TransferScreens.h"
#include "support/AppHarness.h"
#include "ui/ActionSheet.h"
#include "ui/Button.h"

#include <QUrlQuery>

namespace {

// What the entries asked the maker for.
struct Made {
    // The defaults (empty url, mode -1, no files) mean Made("box") only equals a request that
    // carried no arguments.
    Made(const char* kind, QString url = {}, int mode = -1, QStringList files = {})
        : kind(QString::fromUtf8(kind)), url(std::move(url)), mode(mode), files(std::move(files)) {}
    QString kind;
    QString url;
    int mode;
    QStringList files;
    // The defaulted comparison checks all four fields, so a wrong url, mode or file order fails
    // the match.
    bool operator==(const Made&) const = default;
};

struct Record {
    QList<Made> made;
    bool boxSignedIn = false;
    // Keeps the Box sign-in's result callback, so a test can finish the sign-in later with a
    // chosen result.
    std::function<void(int)> boxResult;
};

// Makes plain screens titled by kind and records each request.
class RecordingScreens : public TransferScreens {
  public:
    // Only a reference is held, so the Record must outlive the maker. The fixture keeps both for
    // the whole test.
    explicit RecordingScreens(Record& record) : m_record(record) {}
    std::unique_ptr<ui::ViewController> makeFtpBrowser(const QString& url) override {
        return make({"ftp", url});
    }
    std::unique_ptr<ui::ViewController> makeFtpUploadBrowser(const QString& url) override {
        return make({"ftp-upload", url});
    }
    std::unique_ptr<ui::ViewController> makeDownloadQueue() override { return make({"queue"}); }
    std::unique_ptr<ui::ViewController> makeBoxBrowser() override { return make({"box"}); }
    std::unique_ptr<ui::ViewController> makeBoxLogin(std::function<void(int)> onResult) override {
        m_record.boxResult = std::move(onResult);
        return make({"box-login"});
    }
    bool isBoxSignedIn() const override { return m_record.boxSignedIn; }
    std::unique_ptr<ui::ViewController> makeSugarSyncLogin() override { return make({"sugarsync-login"}); }
    std::unique_ptr<ui::ViewController> makeSugarSyncBrowser() override { return make({"sugarsync"}); }
    std::unique_ptr<ui::ViewController> makeDropboxBrowser(int mode, const QStringList& files) override {
        return make(Made("dropbox", {}, mode, files));
    }

  private:
    std::unique_ptr<ui::ViewController> make(const Made& m) {
        // The request is recorded before the placeholder screen is built, so it is logged even if
        // the screen is never shown.
        m_record.made.append(m);
        return std::make_unique<PendingScreen>(m.kind);
    }
    Record& m_record;
};

QString key(const char* k) {
    return fnd::Localized::string(k);
}

class TransferMenusTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        // The recording maker goes in after launch; TearDown clears it so later code gets the
        // built-in maker again.
        TransferScreens::setShared(std::make_unique<RecordingScreens>(record));
        session = new DropboxSession("abc123", "secret9", DropboxSession::kRootDropbox);
        // Browser opens are captured here instead of leaving the process. The link-flow test
        // checks this URL.
        session->openInBrowser = [this](const QUrl& u) { browserOpened = u; };
        DropboxSession::setSharedSession(session);
        list().setCurrentPath(documents());
        // kUntouched is a value the code under test is not expected to write, since the cases
        // expect 1 or 3. Seeing it afterwards means the field was left alone.
        delegate->cloundFileType = kUntouched;
    }
    void TearDown() override {
        TransferScreens::setShared(nullptr);
        AppTest::TearDown();
    }
    MTViewController& list() { return rootList(); }

    // Every service ready: Dropbox linked, Box signed in, SugarSync signed in, FTP tested.
    void allReady() {
        linkDropbox();
        record.boxSignedIn = true;
        fnd::SettingsStore::standard().setString("SugarSyncUserName", "sam");
        fnd::SettingsStore::standard().setBool("ftpSuccess", true);
        fnd::SettingsStore::standard().setString("ftpHost", "127.0.0.1");
    }
    void linkDropbox() {
        // An account linked earlier, as the credential store keeps it.
        ASSERT_TRUE(fnd::Keychain::set("DropboxUserIds", "7"));
        // The credentials are stored before a new session is created, so the session finds a
        // linked account as it starts. The test then waits up to 5 s for it to load them.
        ASSERT_TRUE(fnd::Keychain::set("DropboxToken:7", R"({"access_token":"t","refresh_token":"r"})"));
        session = new DropboxSession("abc123", "secret9", DropboxSession::kRootDropbox);
        session->openInBrowser = [this](const QUrl& u) { browserOpened = u; };
        DropboxSession::setSharedSession(session);
        ASSERT_TRUE(waitForCredentials(5000));
        ASSERT_TRUE(session->isLinked());
    }
    // The screen shown above the list (its stack's root), or null.
    ui::ViewController* presented() const {
        const auto modal = driver().modalStack();
        return modal.isEmpty() ? nullptr : driver().topScreen();
    }
    bool presentedThemed() const {
        const auto modal = driver().modalStack();
        // Only the last, topmost modal is checked to see whether it is wrapped in the themed
        // navigation controller.
        return !modal.isEmpty() && qobject_cast<ThemedNavigationController*>(modal.last()) != nullptr;
    }
    void closeAll() {
        // Repeats until the modal stack is empty, then clears alerts and flushes deferred deletes
        // so the next case starts with nothing on screen.
        while (!driver().modalStack().isEmpty())
            driver().modalStack().first()->dismissViewControllerAnimated(false);
        ui::AlertView::dismissAll();
        UiDriver::flushDeletes();
    }
    // Full document paths in the same order the selection is set, b before a, so order matters
    // when comparing.
    QStringList selected() const { return {documents() + "/b.pdf", documents() + "/a.pdf"}; }

    static constexpr int kUntouched = 7;
    Record record;
    DropboxSession* session = nullptr;
    QUrl browserOpened;
};

} // namespace

TEST_F(TransferMenusTest, DownloadMenuByIndex) {
    allReady();
    const struct {
        int index;
        QList<Made> made;
        int cloudType;
    } cases[] = {
        {0, {Made("dropbox", {}, 0)}, kUntouched},
        {1, {{"box"}}, 3},
        {2, {{"sugarsync"}}, 3},
        {3, {}, kUntouched},
        {-1, {}, kUntouched},
        {5, {}, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        record.made.clear();
        delegate->cloundFileType = kUntouched;
        list().btnDropBoxClicked();
        ui::ActionSheet* sheet = UiDriver::actionSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet, list().dropboxMenu());
        EXPECT_EQ(sheet->title(), key("mtview_downloadAction_title"));
        EXPECT_EQ(sheet->buttonTitles(),
                  QStringList({key("DropBox"), key("Box.Net"), "SugarSync", key("alert_btnCancel")}));
        // The handler itself must ignore indices outside the menu.
        if (c.index == 5) {
            // Index 5 is passed straight to the handler, since the sheet has no such button. The
            // sheet is then dismissed with -1 so none is left visible.
            list().actionSheetClickedButtonAtIndex(sheet, c.index);
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        } else {
            sheet->clickButtonAtIndex(c.index);
        }
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().isEmpty());
        EXPECT_EQ(record.made, c.made);
        EXPECT_EQ(delegate->cloundFileType, c.cloudType);
        // A screen is presented exactly when a request was made, and it carries the requested kind
        // as its title.
        EXPECT_EQ(presented() != nullptr, !c.made.isEmpty());
        if (!c.made.isEmpty()) {
            EXPECT_TRUE(presentedThemed());
            EXPECT_EQ(presented()->title(), c.made.first().kind);
        }
        closeAll();
    }
}

TEST_F(TransferMenusTest, UploadMenuByIndexUsesTheSelectionInOrder) {
    allReady();
    const QStringList old = {"/old/x.pdf"};
    const struct {
        int index;
        QList<Made> made;
        int cloudType;
        QStringList selectedFiles;
    } cases[] = {
        {0, {Made("dropbox", {}, 1, selected())}, kUntouched, old},
        {1, {{"box"}}, 1, selected()},
        {2, {{"sugarsync"}}, 1, selected()},
        {3, {{"ftp-upload", "127.0.0.1"}}, kUntouched, selected()},
        {4, {}, kUntouched, old},
        {-1, {}, kUntouched, old},
        {5, {}, kUntouched, old},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        record.made.clear();
        delegate->cloundFileType = kUntouched;
        delegate->arrSelectedFiles = old;
        list().setSelection({"b.pdf", "a.pdf"}); // the list forgets its selection when it reappears
        list().uploadFileToClound();
        ui::ActionSheet* sheet = UiDriver::actionSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet, list().uploadMenu());
        EXPECT_EQ(sheet->title(), key("mtview_uploadAction_title"));
        EXPECT_EQ(sheet->buttonTitles(),
                  QStringList({key("DropBox"), key("Box.Net"), "SugarSync", "FTP", key("alert_btnCancel")}));
        // Cancel is the last entry and is drawn in the destructive style.
        EXPECT_EQ(sheet->destructiveButtonIndex(), 4);
        EXPECT_EQ(sheet->actionSheetStyle(), ui::ActionSheet::Style::BlackTranslucent);
        // The handler itself must ignore indices outside the menu.
        if (c.index == 5) {
            list().actionSheetClickedButtonAtIndex(sheet, c.index);
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        } else {
            sheet->clickButtonAtIndex(c.index);
        }
        EXPECT_EQ(record.made, c.made);
        EXPECT_EQ(delegate->cloundFileType, c.cloudType);
        EXPECT_EQ(delegate->arrSelectedFiles, c.selectedFiles);
        if (!c.made.isEmpty()) {
            EXPECT_TRUE(presentedThemed());
        }
        closeAll();
    }
    // A sheet the list did not open is not one of its menus.
    ui::ActionSheet stranger("x", nullptr, {}, {}, {"a", "b"});
    // The handler checks which sheet it was given. A sheet the list did not open, tapped at a
    // valid-looking index, makes nothing.
    list().actionSheetClickedButtonAtIndex(&stranger, 1);
    EXPECT_TRUE(record.made.isEmpty());
}

TEST_F(TransferMenusTest, LaterChoicesReplaceTheUploadStateOfEarlierOnes) {
    allReady();
    list().setSelection({"b.pdf", "a.pdf"});
    list().uploadFileToBoxnet();
    closeAll();
    list().setSelection({"c.txt"});
    list().uploadFileToBoxnet();
    // The second Box upload replaces the stored files rather than adding to them, leaving only
    // c.txt.
    EXPECT_EQ(delegate->arrSelectedFiles, QStringList({documents() + "/c.txt"}));
    closeAll();

    list().uploadFileToSugarSync();
    EXPECT_EQ(delegate->cloundFileType, 1);
    closeAll();
    list().btnDropBoxClicked();
    UiDriver::tapSheet(2);
    // The upload set the type to 1, and the SugarSync download that follows sets it back to 3.
    EXPECT_EQ(delegate->cloundFileType, 3) << "a SugarSync download after an upload browses without upload";
    closeAll();
    list().btnBoxNetClicked();
    EXPECT_EQ(delegate->cloundFileType, 3);
    EXPECT_EQ(record.made.last().kind, "box");
}

TEST_F(TransferMenusTest, SignInStatesDecideWhatOpens) {
    // Dropbox not linked: the link flow starts, no browser.
    list().downoadFileFromDropBox();
    list().uploadFileToDropBox();
    EXPECT_TRUE(record.made.isEmpty());
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(browserOpened.isValid());
    EXPECT_FALSE(session->pendingState().isEmpty());

    // SugarSync: sign-in, then browser, then the network alert.
    list().sugarSyncFiles();
    // Without a stored user name, SugarSync asks for its sign-in screen, wrapped in the themed
    // stack.
    EXPECT_EQ(record.made.last().kind, "sugarsync-login");
    EXPECT_TRUE(presentedThemed());
    closeAll();
    fnd::SettingsStore::standard().setString("SugarSyncUserName", "sam");
    list().sugarSyncFiles();
    EXPECT_EQ(record.made.last().kind, "sugarsync");
    closeAll();
    // The network override stays in force for the rest of this test. With no network, SugarSync
    // shows only the network alert.
    fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::NotReachable);
    record.made.clear();
    list().sugarSyncFiles();
    EXPECT_TRUE(record.made.isEmpty());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), key("network_alert_title"));
    EXPECT_EQ(UiDriver::alert()->message(), key("network_alert_message"));
    EXPECT_EQ(UiDriver::alert()->buttonTitles(), QStringList({"Ok"}));
    closeAll();
}

TEST_F(TransferMenusTest, BoxSignInOpensTheBrowserHalfASecondAfterSuccessOnly) {
    list().setSelection({"b.pdf", "a.pdf"});
    // A result of 0 opens the Box browser and 1 opens nothing. Both results are run against the
    // same selection.
    for (const int result : {1, 0}) {
        SCOPED_TRACE(result);
        record.made.clear();
        list().uploadFileToBoxnet();
        ASSERT_EQ(record.made, QList<Made>({{"box-login"}}));
        EXPECT_FALSE(presentedThemed()) << "the sign-in brings its own bar";
        ASSERT_NE(presented(), nullptr);
        // The selection changes while sign-in is pending, yet the stored files keep the earlier
        // pair. The upload state is taken before sign-in.
        list().setSelection({"other.pdf"});
        record.boxResult(result);
        EXPECT_EQ(presented(), nullptr) << "the sign-in closes at once";
        // Nothing opens at 0.4 s; the browser appears only between 0.4 and 0.6 s after success.
        TestClock::advance(0.4);
        EXPECT_EQ(presented(), nullptr);
        TestClock::advance(0.2);
        if (result == 0) {
            ASSERT_NE(presented(), nullptr);
            EXPECT_EQ(presented()->title(), "box");
            EXPECT_TRUE(presentedThemed());
        } else {
            EXPECT_EQ(presented(), nullptr);
        }
        EXPECT_EQ(delegate->cloundFileType, 1);
        EXPECT_EQ(delegate->arrSelectedFiles, selected()) << "the state from before the sign-in stays";
        closeAll();
        list().setSelection({"b.pdf", "a.pdf"});
    }
}

TEST_F(TransferMenusTest, FtpChecksOnlyTheStoredTestResult) {
    // The network is marked unreachable on purpose. A stored successful test result is still
    // enough to open the FTP browser.
    fnd::NetworkStatusMonitor::shared().setOverride(fnd::NetworkStatusMonitor::NotReachable);
    fnd::SettingsStore::standard().setString("ftpHost", "127.0.0.1");
    for (const bool tested : {false, true}) {
        SCOPED_TRACE(tested);
        fnd::SettingsStore::standard().setBool("ftpSuccess", tested);
        record.made.clear();
        list().btnFtpClicked();
        if (!tested) {
            EXPECT_TRUE(record.made.isEmpty());
            ASSERT_NE(UiDriver::alert(), nullptr);
            EXPECT_EQ(UiDriver::alert()->title(), key("alert_Attention"));
            EXPECT_EQ(UiDriver::alert()->message(), "Goto options screen and check FTP Server settings.");
            EXPECT_EQ(UiDriver::alert()->buttonTitles(), QStringList({"Ok"}));
            closeAll();
            list().uploadFileToClound();
            // Index 3 of the upload menu is FTP, and without a stored test result it shows the
            // same alert instead of a screen.
            UiDriver::tapSheet(3);
            EXPECT_TRUE(record.made.isEmpty());
            EXPECT_NE(UiDriver::alert(), nullptr);
            closeAll();
        } else {
            EXPECT_EQ(record.made, QList<Made>({{"ftp", "127.0.0.1"}}));
            EXPECT_EQ(nav().topViewController()->title(), "ftp") << "the browser is pushed";
            EXPECT_EQ(UiDriver::alert(), nullptr);
        }
    }
}

TEST_F(TransferMenusTest, DownloadPanelButtonsAndThePanelOnEachDevice) {
    allReady();
    // Panel button 4 asks for the download queue, which opens in a plain stack rather than the
    // themed one.
    list().downloadPanelButton(4);
    ASSERT_EQ(record.made, QList<Made>({{"queue"}}));
    EXPECT_FALSE(presentedThemed()) << "the queue opens in a plain stack";
    closeAll();

    for (const bool pad : {true, false}) {
        SCOPED_TRACE(pad);
        quit();
        useDevice(pad ? fnd::DeviceFamily::iPad : fnd::DeviceFamily::iPhone, pad ? 1024 : 568);
        launch();
        // The recording maker is installed again after each relaunch, as SetUp does after its own
        // launch.
        TransferScreens::setShared(std::make_unique<RecordingScreens>(record));
        list().ToolbarButton(MTViewController::Downloads);
        ASSERT_TRUE(list().downloadPanel()->isVisible());
        ui::Button* cloud = nullptr;
        for (auto* b : list().downloadPanel()->findChildren<ui::Button*>())
            if (b->tag() == 3)
                cloud = b;
        ASSERT_NE(cloud, nullptr);
        cloud->onTap(cloud);
        ASSERT_NE(list().dropboxMenu(), nullptr);
        // On iPad the panel stays open and the menu shows as a popover. On iPhone the panel closes
        // first.
        EXPECT_EQ(list().downloadPanel()->isVisible(), pad);
        EXPECT_EQ(list().dropboxMenu()->isPopover(), pad);
        // The last entry cancels, in the destructive style, on a black translucent sheet.
        EXPECT_EQ(list().dropboxMenu()->destructiveButtonIndex(), 3);
        EXPECT_EQ(list().dropboxMenu()->cancelButtonIndex(), -1);
        EXPECT_EQ(list().dropboxMenu()->actionSheetStyle(), ui::ActionSheet::Style::BlackTranslucent);
        // Screenshots are written only when this environment variable names a folder.
        if (const QString shots = qEnvironmentVariable("PAGEWICK_SHOTS"); !shots.isEmpty()) {
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                             shots + (pad ? "/menu-ipad.png" : "/menu-iphone.png")));
        }
        // A screen chosen from the menu does not open over the panel: the panel closes first.
        record.made.clear();
        UiDriver::tapSheet(1);
        EXPECT_EQ(record.made, QList<Made>({{"box"}}));
        EXPECT_FALSE(list().downloadPanel()->isVisible());
        closeAll();

        // The panel's Box button browses Box to download.
        list().ToolbarButton(MTViewController::Downloads);
        ui::Button* box = nullptr;
        for (auto* b : list().downloadPanel()->findChildren<ui::Button*>())
            if (b->tag() == 7)
                box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), "Box");
        record.made.clear();
        delegate->cloundFileType = kUntouched;
        box->onTap(box);
        EXPECT_EQ(record.made, QList<Made>({{"box"}}));
        // Box browsing from the panel sets the type to 3, as the Box entry of the download menu
        // does, and closes the panel.
        EXPECT_EQ(delegate->cloundFileType, 3);
        EXPECT_FALSE(list().downloadPanel()->isVisible());
        closeAll();
    }
}

TEST_F(TransferMenusTest, TheBuiltInMakerGivesTheNamedScreensWithTheirArguments) {
    // Clearing the maker makes shared() return the built-in one, whose screens are checked by type
    // and arguments.
    TransferScreens::setShared(nullptr);
    TransferScreens& screens = TransferScreens::shared();
    auto ftp = screens.makeFtpBrowser("127.0.0.1");
    ASSERT_NE(qobject_cast<ListController*>(ftp.get()), nullptr);
    EXPECT_EQ(qobject_cast<ListController*>(ftp.get())->strUrl, "127.0.0.1");
    auto upload = screens.makeFtpUploadBrowser("::1");
    EXPECT_EQ(qobject_cast<PastelistViewController*>(upload.get())->strUrl, "::1");
    auto dropbox = screens.makeDropboxBrowser(1, {"/a"});
    auto* db = qobject_cast<DropBoxFileListViewController*>(dropbox.get());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->DropboxViewControllerFileOperationType, 1);
    EXPECT_EQ(db->arrFilesToUpload, QStringList({"/a"}));
    EXPECT_FALSE(screens.isBoxSignedIn());

    // The Box sign-in reports a cancel once, from its button.
    QList<int> results;
    auto login = screens.makeBoxLogin([&](int r) { results << r; });
    auto* box = qobject_cast<BoxLoginScreen*>(login.get());
    ASSERT_NE(box, nullptr);
    box->navigationItem().rightBarButtonItem()->tap();
    // Once the button has reported, a later finish with 0 adds nothing, leaving only the 1 that
    // means no browser.
    box->finishWithResult(0);
    EXPECT_EQ(results, QList<int>({1}));
}
