// Files handed over by other programs (the command line, a second launch): copied once, on a
// worker, into "Imported Docs", and shown only once the passcode lock is gone.
#include "foundation/FileOps.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "pdf/PdfViewScreen.h"
#include "preview/QLPreviewController.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "shared/PdfPasswordBox.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PdfFixtures.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QDir>
#include <QFile>
#include <QTest>

using fnd::FileOps;
using fnd::Paths;

// Installs a fresh in-memory credential store as the keychain backend before each test, so
// `storeSecret` passcodes and the store's `unavailable` flag are what the app sees. `outside` is a
// Downloads folder under the test home that stands for the sending program's location.
class HandOverTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fnd::Keychain::setBackend(store);
        outside = makeFolder(home() + "/Downloads");
    }
    static bool waitForAlert() {
        // Polls real time for up to 20 s, because copies and alerts arrive from workers and
        // deferred steps rather than at once.
        return QTest::qWaitFor([] { return UiDriver::alert() != nullptr; }, 20000);
    }
    // What the user is told of a hand-over, answered.
    static QString takeAlert() {
        // Returns an empty string when no alert shows within 20 s, so a title comparison fails
        // instead of hanging. Tapping button 0 dismisses the alert, so the next hand-over's alert
        // can be waited for.
        if (!waitForAlert())
            return {};
        const QString title = UiDriver::alert()->title();
        UiDriver::tapAlert(0);
        return title;
    }
    // Looked up through the localized string table at call time, so comparisons follow whatever
    // language the app uses.
    static QString received() { return fnd::Localized::string("file_import_alert_title"); }
    // The copy has landed (the alert may still wait for the lock).
    static bool waitForFile(const QString& path) {
        return QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 20000);
    }
    PrivateEnterPassWordViewController* gate() const {
        // Null unless the top screen is the password screen. The same screen serves both the main
        // passcode lock and the private folder's password.
        return qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
    }
    void typeIntoGate(const QString& text) const {
        // An ASSERT in a void helper only leaves this helper. The calling test keeps running, and
        // its later expectations report the failure.
        ASSERT_TRUE(waitForCredentials());
        ASSERT_NE(gate(), nullptr);
        // Held as a QPointer because unlocking can delete the gate while text is inserted; the
        // check below then sees the field gone and sends no Return.
        QPointer<ui::TextField> field = gate()->txtPrivateAccessPassword;
        field->clear();
        field->insertText(text);
        // The passcode lock opens on its last right character, without Return.
        if (gate() && gate()->txtPrivateAccessPassword == field)
            field->pressReturn();
        // Processes pending deletions so a dismissed gate no longer counts as the top screen when
        // the caller checks.
        UiDriver::flushDeletes();
    }
    QString previewed() const { return previewer() ? previewer()->currentItemPath() : QString(); }

    // Shared with the keychain through `setBackend`, so the test can both seed passcodes and mark
    // the store unavailable.
    std::shared_ptr<MemoryCredentialBackend> store = std::make_shared<MemoryCredentialBackend>();
    QString outside;
};

TEST_F(HandOverTest, AFileArrivesOnceUnderAFreeNameAndOpensAndNothingIsLeftBehind) {
    launch();
    // An older notes.txt already sits in Imported Docs, so the incoming copy must take the free
    // name "notes 1.txt" and leave the old content alone.
    makeFile(Paths::importedDocs() + "/notes.txt", QByteArray("old notes"));
    makeFile(outside + "/notes.txt", QByteArray("new notes"));
    makeFile(outside + "/other.txt", QByteArray("untouched"));

    EXPECT_TRUE(app->openURL(QUrl::fromLocalFile(outside + "/notes.txt")));
    EXPECT_EQ(takeAlert(), received());
    EXPECT_EQ(tree(Paths::importedDocs()), QStringList({"notes 1.txt", "notes.txt"}));
    EXPECT_EQ(readFile(Paths::importedDocs() + "/notes.txt"), "old notes");
    EXPECT_EQ(readFile(Paths::importedDocs() + "/notes 1.txt"), "new notes");
    EXPECT_EQ(readFile(outside + "/notes.txt"), "new notes") << "the sender's file is never removed";
    EXPECT_TRUE(QFileInfo::exists(outside + "/other.txt"));
    EXPECT_FALSE(QFileInfo::exists(Paths::inbox())) << "no hand-over folder in the library";
    EXPECT_EQ(previewed(), Paths::importedDocs() + "/notes 1.txt");

    // A file of the library is copied, never moved; a folder is refused with its reason.
    makeFile(documents() + "/keep.txt", QByteArray("keep"));
    // The file already lies in the library, yet it still gets a copy in Imported Docs while the
    // original stays in place.
    app->openURL(QUrl::fromLocalFile(documents() + "/keep.txt"));
    EXPECT_EQ(takeAlert(), received());
    EXPECT_EQ(readFile(documents() + "/keep.txt"), "keep");
    EXPECT_EQ(readFile(Paths::importedDocs() + "/keep.txt"), "keep");
    // A folder is refused: openURL returns false and the failure alert replaces the received
    // alert.
    EXPECT_FALSE(app->openURL(QUrl::fromLocalFile(outside)));
    EXPECT_EQ(takeAlert(), fnd::Localized::string("file_import_failed_title"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/other.txt"));
    EXPECT_FALSE(QFileInfo::exists(Paths::inbox()));
}

TEST_F(HandOverTest, WhatAnEarlierRunLeftOfAHandOverGoesAtLaunch) {
    // An empty Inbox and a half-written hidden import temp file stand for what a run that stopped
    // mid-copy leaves. The user's own hidden file must survive the cleanup.
    makeFolder(documents() + "/Inbox");
    makeFile(Paths::importedDocs() + "/.pagewick-import-0123456789ab", QByteArray("half a copy"));
    makeFile(Paths::importedDocs() + "/.notes", QByteArray("the user's own"));
    launch();
    EXPECT_FALSE(QFileInfo::exists(Paths::inbox()));
    // Hidden entries are listed too, so the removal of the dot-named temp file is actually
    // checked.
    EXPECT_EQ(QDir(Paths::importedDocs()).entryList(QDir::Files | QDir::Hidden), QStringList({".notes"}));
    makeFile(documents() + "/Inbox/kept.pdf", QByteArray("%PDF"));
    // On relaunch the Inbox holds a file, so the launch cleanup must leave it.
    relaunch();
    EXPECT_TRUE(QFileInfo::exists(documents() + "/Inbox/kept.pdf")) << "only an empty one goes";
}

TEST_F(HandOverTest, AReceivedPdfOpensByTheLibrarysRule) {
    ASSERT_TRUE(PdfFixtures::writeTextPdf(outside + "/open.pdf", {"Open page"}));
    ASSERT_TRUE(PdfFixtures::encrypt(outside + "/open.pdf", outside + "/locked.pdf", "secret", "owner"));
    makeFile(outside + "/damaged.pdf", QByteArray("%PDF-1.4 then nothing"));
    struct Case {
        QString file;
        bool viewer, passwordBox, cannotOpen;
    };
    // Each case names which single outcome is expected: the viewer, the password box, or the
    // damaged-file alert.
    for (const Case& c : {Case{"open.pdf", true, false, false}, Case{"locked.pdf", false, true, false},
                          Case{"damaged.pdf", false, false, true}}) {
        SCOPED_TRACE(c.file.toStdString());
        // Relaunching gives each case a fresh screen stack, so a viewer or alert from the previous
        // case cannot satisfy the next one.
        relaunch();
        app->openURL(QUrl::fromLocalFile(outside + "/" + c.file));
        EXPECT_EQ(takeAlert(), received());
        // Advances the virtual clock so the deferred opening of the received file runs before the
        // screens are checked.
        TestClock::advance(0.2);
        EXPECT_EQ(qobject_cast<pdf::PdfViewScreen*>(driver().topScreen()) != nullptr, c.viewer);
        EXPECT_EQ(rootList().passwordBox() != nullptr, c.passwordBox);
        const bool told =
            UiDriver::alert() && UiDriver::alert()->title() == fnd::Localized::string("pdf_damaged_title");
        EXPECT_EQ(told, c.cannotOpen) << "a damaged file gets no password box";
    }
}

TEST_F(HandOverTest, WhileLockedAFileIsReceivedAndOpensOnlyOnceTheLockHasGone) {
    storeSecret("MainPasscode", "2468");
    makeFile(outside + "/First.txt", QByteArray("first"));
    makeFile(outside + "/Second.txt", QByteArray("second"));

    // On the command line of the launch.
    launch({QUrl::fromLocalFile(outside + "/First.txt")});
    ASSERT_TRUE(delegate->isLocked());
    ASSERT_TRUE(waitForFile(Paths::importedDocs() + "/First.txt"));
    // Waits a little real time after the copy lands, so a wrongly shown alert would have appeared
    // before the check.
    QTest::qWait(50);
    EXPECT_EQ(UiDriver::alert(), nullptr) << "nothing shows over the lock";
    EXPECT_NE(gate(), nullptr);
    typeIntoGate("2468");
    EXPECT_FALSE(delegate->isLocked());
    EXPECT_EQ(takeAlert(), received());
    EXPECT_EQ(previewed(), Paths::importedDocs() + "/First.txt");

    // From a second launch after a return from the background.
    app->enterBackground();
    // Returning from the background locks the app again, and the second hand-over arrives while it
    // is locked.
    app->enterForeground();
    ASSERT_TRUE(delegate->isLocked());
    app->openURL(QUrl::fromLocalFile(outside + "/Second.txt"));
    ASSERT_TRUE(waitForFile(Paths::importedDocs() + "/Second.txt"));
    QTest::qWait(50);
    EXPECT_EQ(UiDriver::alert(), nullptr);
    typeIntoGate("2468");
    EXPECT_EQ(takeAlert(), received());
    EXPECT_EQ(previewed(), Paths::importedDocs() + "/Second.txt");
}

TEST_F(HandOverTest, WithTheKeyringDownTheLockCannotOpenAndNothingOpens) {
    storeSecret("MainPasscode", "2468");
    // With the credential store unavailable, the copy still happens, but the right passcode cannot
    // be checked, so the lock stays and nothing opens.
    store->unavailable = true;
    makeFile(outside + "/Letter.txt", QByteArray("letter"));
    launch({QUrl::fromLocalFile(outside + "/Letter.txt")});
    ASSERT_TRUE(waitForFile(Paths::importedDocs() + "/Letter.txt")) << "received all the same";
    QTest::qWait(50);
    typeIntoGate("2468");
    EXPECT_TRUE(delegate->isLocked());
    EXPECT_EQ(UiDriver::alert(), nullptr);
    EXPECT_EQ(previewed(), QString());
}

TEST_F(HandOverTest, AFileOfThePrivateFolderStaysThereAndOpensOnlyThroughItsPassword) {
    storeSecret("privateAccessPassword", "open sesame");
    launch();
    // The file lies inside the private folder, so handing it over must go through that folder's
    // password rather than copying it out.
    const QString secret = makeFile(Paths::privateFolder() + "/Notes/secret.txt", QByteArray("hidden"));
    EXPECT_TRUE(app->openURL(QUrl::fromLocalFile(secret)));
    ASSERT_NE(gate(), nullptr) << "the folder's password first, as a tap on it asks";
    EXPECT_EQ(gate()->PrivatePasswordType, 0);
    EXPECT_EQ(previewed(), QString());
    typeIntoGate("open sesame");
    // Runs the open that was queued behind the gate, after the correct password removed it.
    TestClock::runPending();
    EXPECT_EQ(previewed(), secret) << "opened where it lies";
    EXPECT_FALSE(QFileInfo::exists(Paths::importedDocs() + "/secret.txt")) << "never copied out";
    EXPECT_EQ(UiDriver::alert(), nullptr);

    // Turning back at the password opens nothing later.
    driver().backTo(rootList());
    app->openURL(QUrl::fromLocalFile(secret));
    ASSERT_NE(gate(), nullptr);
    // Backing out of the password screen drops the pending open. A later unlock from a tap on
    // ".Private" then shows only the folder's list.
    driver().tapBack();
    UiDriver::flushDeletes();
    UiDriver::tapRow(*rootList().table(), rowOf(rootList(), ".Private"));
    typeIntoGate("open sesame");
    TestClock::runPending();
    EXPECT_EQ(previewed(), QString());
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());

    // Handed over through a link from outside: still the private file, behind its password.
    driver().backTo(rootList());
    // A symbolic link outside points into the private folder. The hand-over resolves it to the
    // private file, which still sits behind its password and is not copied.
    ASSERT_TRUE(QFile::link(secret, outside + "/shortcut.txt"));
    app->openURL(QUrl::fromLocalFile(outside + "/shortcut.txt"));
    ASSERT_NE(gate(), nullptr);
    typeIntoGate("open sesame");
    TestClock::runPending();
    EXPECT_EQ(previewed(), secret);
    EXPECT_EQ(tree(Paths::importedDocs()), QStringList());
}
