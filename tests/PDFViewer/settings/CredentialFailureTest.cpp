/*
 * Tests the passcode lock and the private-folder gate when the credential backend is unreachable,
 * holds its answers, has lost its items, or is a real Secret Service that never replies. The
 * fixture installs a fresh MemoryCredentialBackend on each SetUp, so a test steers failures by
 * flipping its unavailable or holdAnswers flags or by editing its items directly. Helpers find the
 * gate on top of the screen stack, type into its field and read its visible problem text. Most
 * tests seed secrets with storeSecret, set the store's state, call launch, quit or relaunch, and
 * then inspect the gate, topList and the store. Recovery tests override the recovery key and work
 * out the expected code from the TimeStamp setting.
 */
#include "common/RecoveryCode.h"
#include "common/StoredSecret.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/PasswordForm.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"
#include "support/RecordingMailComposer.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QCoreApplication>
#include <QProcess>

using fnd::Paths;
using fnd::SettingsStore;

// The lock and the private folder when the credential store fails or keeps everyone waiting.
class CredentialFailureTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Installed after the base SetUp; gtest builds a new fixture for each test, so every test
        // starts with an empty, available backend.
        fnd::Keychain::setBackend(store);
    }
    PrivateEnterPassWordViewController* gate() const {
        // Null whenever the top screen is anything other than the password gate, so
        // EXPECT_EQ(gate(), nullptr) means the lock or folder gate has gone away.
        return qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
    }
    // Types into the gate's field and presses return.
    void enter(const QString& text) const {
        // Cleared first so that text from an earlier failed entry is not joined to the new one.
        gate()->txtPrivateAccessPassword->clear();
        gate()->txtPrivateAccessPassword->insertText(text);
        gate()->txtPrivateAccessPassword->pressReturn();
    }
    // Row 0 of section 0 of the root list is the private folder; the tests expect isPrivateFolder
    // after tapping it.
    void tapPrivate() const { UiDriver::tapRow(*rootList().table(), {0, 0}); }
    QString problem() const {
        // Returns empty while the problem label is hidden, so isEmpty() means "no problem shown"
        // even if old text is still in the label.
        return gate()->form->problem()->isVisible() ? gate()->form->problem()->text() : QString();
    }

    // Handed to the Keychain through setBackend, so flag changes made here affect the running app
    // at once.
    std::shared_ptr<MemoryCredentialBackend> store = std::make_shared<MemoryCredentialBackend>();
};

TEST_F(CredentialFailureTest, PasscodeSetAndStoreDownKeepsTheLockUpAtLaunchAndOnReturnUntilRetryWorks) {
    storeSecret("MainPasscode", "2468");
    store->unavailable = true;
    launch();
    ASSERT_NE(gate(), nullptr) << "the lock is up although the store cannot be read";
    // Type 2 marks the gate as the app-wide passcode lock; the private-folder gate checked later
    // has type 0.
    EXPECT_EQ(gate()->PrivatePasswordType, 2);
    EXPECT_FALSE(gate()->isReady());
    EXPECT_TRUE(problem().contains("cannot be checked")) << problem().toStdString();
    EXPECT_TRUE(gate()->form->retryButton()->isVisible());
    EXPECT_FALSE(gate()->txtPrivateAccessPassword->isEnabled());
    // Nothing typed opens it, not even an empty entry.
    gate()->txtPrivateAccessPassword->insertText("2468");
    gate()->txtPrivateAccessPassword->pressReturn();
    EXPECT_NE(gate(), nullptr);

    // A retry while still down says so again; once the store answers, the passcode opens.
    gate()->form->retryButton()->tap();
    EXPECT_FALSE(problem().isEmpty());
    store->unavailable = false;
    gate()->form->retryButton()->tap();
    EXPECT_TRUE(problem().isEmpty());
    ASSERT_TRUE(gate()->isReady());
    // No pressReturn: the lock opens as soon as matching text is inserted, and flushDeletes runs
    // the deferred deletion so gate() becomes null.
    gate()->txtPrivateAccessPassword->clear();
    gate()->txtPrivateAccessPassword->insertText("2468");
    UiDriver::flushDeletes();
    EXPECT_EQ(gate(), nullptr);

    // On return from the background with the store down again.
    store->unavailable = true;
    // A background and foreground cycle raises the lock again and checks the store again, which is
    // down at this point.
    app->enterBackground();
    app->enterForeground();
    ASSERT_NE(gate(), nullptr);
    EXPECT_FALSE(gate()->isReady());
    EXPECT_FALSE(problem().isEmpty());
}

TEST_F(CredentialFailureTest, PrivatePasswordSetAndStoreDownKeepsTheFolderClosed) {
    makeFile(Paths::privateFolder() + "/secret.pdf", 10);
    storeSecret("privateAccessPassword", "open sesame");
    store->unavailable = true;
    launch();
    // Store down but no passcode set, so nothing covers the library at launch.
    EXPECT_EQ(gate(), nullptr) << "no passcode: no lock";
    tapPrivate();
    ASSERT_NE(gate(), nullptr);
    EXPECT_EQ(gate()->PrivatePasswordType, 0);
    EXPECT_FALSE(problem().isEmpty());
    // Even the correct password is refused while the stored one cannot be read.
    enter("open sesame");
    EXPECT_NE(gate(), nullptr) << "the folder stays closed";
    EXPECT_EQ(topList(), nullptr);

    store->unavailable = false;
    // Retry first so the gate reads the now-available store; the same entry then opens the folder.
    gate()->form->retryButton()->tap();
    enter("open sesame");
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
}

TEST_F(CredentialFailureTest, NothingSetAndStoreDownNeverBlocksTheLibrary) {
    store->unavailable = true;
    launch();
    EXPECT_EQ(gate(), nullptr);
    // With nothing set and the store down, the app shows neither a gate nor an alert, even after a
    // background cycle.
    EXPECT_EQ(UiDriver::alert(), nullptr) << "no error at launch for a feature nobody uses";
    tapPrivate();
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
    app->enterBackground();
    app->enterForeground();
    EXPECT_EQ(gate(), nullptr);
}

TEST_F(CredentialFailureTest, LegacyPlainValuesStillGuardWhenTheStoreIsDownAndMoveWhenItAnswers) {
    // Legacy plain values sit in SettingsStore under the same keys the secrets use; with the store
    // down they are checked directly.
    SettingsStore::standard().setString("MainPasscode", "1357");
    SettingsStore::standard().setString("privateAccessPassword", "old folder");
    store->unavailable = true;
    launch();
    ASSERT_NE(gate(), nullptr);
    ASSERT_TRUE(gate()->isReady()) << "the earlier plain value is checked";
    gate()->txtPrivateAccessPassword->insertText("1357");
    UiDriver::flushDeletes();
    EXPECT_EQ(gate(), nullptr);
    tapPrivate();
    ASSERT_NE(gate(), nullptr);
    enter("old folder");
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(SettingsStore::standard().contains("MainPasscode")) << "kept until the store answers";

    store->unavailable = false;
    // Relaunching with the store up moves the plain value into the store, removes the settings key
    // and leaves the StoredSecret marker in its place.
    relaunch();
    ASSERT_NE(gate(), nullptr);
    EXPECT_EQ(store->items.value("MainPasscode"), "1357");
    EXPECT_FALSE(SettingsStore::standard().contains("MainPasscode"));
    EXPECT_TRUE(StoredSecret::isSet("MainPasscode")) << "the marker replaces the plain value";
}

TEST_F(CredentialFailureTest, APasscodeGoneFromTheKeyringSaysSoAndOffersTheWayBackOfTheBuild) {
    // Without a recovery key the lock stays shut and says where the way back is written.
    RecoveryCode::overrideKey(QByteArray());
    storeSecret("MainPasscode", "2468");
    // Clearing the items while the marker from storeSecret remains simulates a passcode that has
    // vanished from the keyring.
    store->items.clear();
    launch();
    ASSERT_NE(gate(), nullptr);
    EXPECT_FALSE(gate()->isReady());
    EXPECT_TRUE(problem().contains("not in the keyring any more")) << problem().toStdString();
    EXPECT_TRUE(problem().contains("README"));
    EXPECT_FALSE(gate()->form->recoveryButton()->isVisible());
    EXPECT_FALSE(gate()->txtPrivateAccessPassword->isEnabled());
    quit();

    // With one, after a keyring reset took the code too: the mail asks support for it, and
    // the code (made again from the time stamp) opens the lock and becomes the passcode.
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    // Seeded again and launched with a key so that the TimeStamp and recovery pair are created;
    // the later clear then wipes the recovery code as well.
    storeSecret("MainPasscode", "2468");
    launch();
    const QString stamp = SettingsStore::standard().stringForKey("TimeStamp");
    ASSERT_FALSE(stamp.isEmpty());
    quit();
    store->items.clear();
    RecordingMailComposer mail;
    // The recording composer captures the support mail instead of sending it; it is reset to null
    // at the end of the test.
    mail::MailComposer::setShared(&mail);
    launch();
    ASSERT_NE(gate(), nullptr);
    EXPECT_TRUE(problem().contains("not in the keyring any more"));
    ASSERT_TRUE(gate()->form->recoveryButton()->isVisible());
    gate()->form->recoveryButton()->tap();
    ASSERT_EQ(mail.messages.size(), 1);
    // The mail carries the time stamp, from which the recovery code can be made again.
    EXPECT_TRUE(mail.messages.first().body.contains(stamp));
    enter("2468");
    EXPECT_NE(gate(), nullptr) << "the lost passcode opens nothing";
    // Dismisses the alert raised by the refused old passcode before the next entry.
    ui::AlertView::dismissAll();
    const QString code = RecoveryCode::codeFor(stamp, "test-recovery-key");
    enter(code);
    UiDriver::flushDeletes();
    EXPECT_EQ(gate(), nullptr);
    // The accepted recovery code is written to the store as the new passcode.
    EXPECT_EQ(store->items.value("MainPasscode"), code);
    ASSERT_NE(UiDriver::alert(), nullptr) << "told once the lock has gone";
    EXPECT_TRUE(UiDriver::alert()->message().contains("recovery code is your passcode now"));
    mail::MailComposer::setShared(nullptr);
}

TEST_F(CredentialFailureTest, APrivatePasswordGoneFromTheKeyringOpensOnlyWithTheRecoveryCodeWhichReplacesIt) {
    makeFile(Paths::privateFolder() + "/secret.pdf", 10);
    // Without a recovery key the folder stays shut and says where the way back is written.
    RecoveryCode::overrideKey(QByteArray());
    storeSecret("privateAccessPassword", "open sesame");
    store->items.clear();
    launch();
    tapPrivate();
    ASSERT_NE(gate(), nullptr);
    EXPECT_TRUE(problem().contains("not in the keyring any more")) << problem().toStdString();
    EXPECT_TRUE(problem().contains("README"));
    EXPECT_FALSE(gate()->txtPrivateAccessPassword->isEnabled());
    quit();

    // With one, after a keyring reset: the code opens the folder and becomes its password,
    // so marker and store agree again.
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    storeSecret("privateAccessPassword", "open sesame");
    launch();
    const QString stamp = SettingsStore::standard().stringForKey("TimeStamp");
    ASSERT_FALSE(stamp.isEmpty());
    quit();
    store->items.clear();
    launch();
    tapPrivate();
    ASSERT_NE(gate(), nullptr);
    // With a key present, the folder gate's message names the recovery code as the way in, unlike
    // the README message given when no key exists.
    EXPECT_TRUE(problem().contains("The recovery code opens the private folder")) << problem().toStdString();
    EXPECT_TRUE(gate()->form->recoveryButton()->isVisible());
    enter("open sesame");
    EXPECT_EQ(topList(), nullptr) << "the lost password opens nothing";
    ui::AlertView::dismissAll();
    const QString code = RecoveryCode::codeFor(stamp, "test-recovery-key");
    enter(code);
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
    // The code becomes the folder password and the marker stays set, so the marker and the store
    // agree again.
    EXPECT_EQ(store->items.value("privateAccessPassword"), code);
    EXPECT_TRUE(StoredSecret::isSet("privateAccessPassword"));
}

TEST_F(CredentialFailureTest, AStoreThatKeepsEveryoneWaitingNeverHoldsTheWindow) {
    // With holdAnswers set, backend requests stay pending until answerHeld releases them, so
    // launch must not wait on them.
    store->holdAnswers = true;
    launch();
    EXPECT_TRUE(delegate->window->isVisible());
    EXPECT_EQ(gate(), nullptr);
    // Three root rows show that the library was built without waiting for the store.
    EXPECT_EQ(UiDriver::rows(*rootList().table()).size(), 3) << "the library is usable";
    // Releases the pending answers so the storeSecret call below goes through.
    store->answerHeld();

    // With a passcode set, the lock covers the library until the store answers.
    storeSecret("MainPasscode", "2468");
    quit();
    store->holdAnswers = true;
    launch();
    EXPECT_TRUE(delegate->window->isVisible());
    ASSERT_NE(gate(), nullptr);
    // Only the gate is on the modal stack, with no extra alert stacked on top of it.
    EXPECT_EQ(driver().modalStack().size(), 1);
    EXPECT_FALSE(gate()->isReady());
    EXPECT_FALSE(gate()->txtPrivateAccessPassword->isEnabled());
    // While answers are pending the gate shows this status and keeps its field disabled;
    // answerHeld enables it.
    EXPECT_EQ(gate()->form->status()->text(), "Checking…");
    store->answerHeld();
    EXPECT_TRUE(gate()->isReady());
    EXPECT_TRUE(gate()->txtPrivateAccessPassword->isEnabled());
}

TEST_F(CredentialFailureTest, WithoutARecoveryKeyNoPairIsMadeAndNoCodeIsAccepted) {
    RecoveryCode::overrideKey(QByteArray());
    // A stale recovery code already sits in the store before launch.
    store->items.insert("forgetPassword", "4321"); // left by an earlier build
    storeSecret("MainPasscode", "2468");
    launch();
    // Without a key no TimeStamp is created and the stale code is left as it is.
    EXPECT_FALSE(SettingsStore::standard().contains("TimeStamp"));
    EXPECT_EQ(store->items.value("forgetPassword"), "4321") << "nothing new was made";
    ASSERT_NE(gate(), nullptr);
    ASSERT_TRUE(gate()->isReady());
    // The stale code is refused: an alert appears and the gate stays after the deletes are
    // flushed.
    enter("4321");
    EXPECT_NE(UiDriver::alert(), nullptr);
    UiDriver::flushDeletes();
    EXPECT_NE(gate(), nullptr);
    // The one-argument form, which uses the current key, gives an empty code while no key is set.
    EXPECT_EQ(RecoveryCode::codeFor("0605091773511509123"), "");

    // With a key the pair is made once, after the window shows, and the code opens the lock.
    quit();
    // Clears the alert left over from the refused code before the next launch.
    ui::AlertView::dismissAll();
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    launch();
    const QString stamp = SettingsStore::standard().stringForKey("TimeStamp");
    ASSERT_FALSE(stamp.isEmpty());
    // With a key, the stale item is overwritten by the code worked out from the new stamp and the
    // key.
    EXPECT_EQ(store->items.value("forgetPassword"), RecoveryCode::codeFor(stamp, "test-recovery-key"));
    ASSERT_NE(gate(), nullptr);
    enter(store->items.value("forgetPassword"));
    UiDriver::flushDeletes();
    EXPECT_EQ(gate(), nullptr);
}

TEST_F(CredentialFailureTest, FilesAtRestAreTheOwnersAlone) {
    launch();
    const auto mode = [](const QString& path) {
        // The mask leaves out Qt's separate current-user bits, so only the owner, group and others
        // bits are compared.
        return int(QFile::permissions(path)) & 0x7077;
    }; // owner, group, others
    // Directories also need the execute bit so their owner can enter them.
    const int ownerDir = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const int ownerFile = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(mode(home() + "/Library"), ownerDir);
    EXPECT_EQ(mode(Paths::privateFolder()), ownerDir);
    const QString settingsFile = SettingsStore::standard().filePath();
    EXPECT_EQ(mode(settingsFile), ownerFile);
    quit();

    // Two corrupt files in a row: only the last copy is kept, owner-only.
    for (int i = 0; i < 2; ++i) {
        makeFile(settingsFile, QByteArray("{ broken ") + QByteArray::number(i));
        TestClock::advance(1);
        SettingsStore::resetStandard();
        SettingsStore::standard();
    }
    const QStringList aside = QDir(Paths::preferences()).entryList({"settings.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QString kept = Paths::preferences() + "/" + aside.first();
    // The copy that is kept holds the second round's content, so the earlier aside copy was
    // replaced.
    EXPECT_EQ(readFile(kept), "{ broken 1");
    EXPECT_EQ(mode(kept), ownerFile);
}

// The first launch against a Secret Service that never answers, in a child process on a
// private bus: the window shows and the library is usable.
TEST_F(CredentialFailureTest, SilentSecretServiceStillShowsTheWindow) {
    // Set only in the child processes started below; this branch runs the actual check inside the
    // child.
    if (qEnvironmentVariableIsSet("PAGEWICK_CHILD_SILENT_KEYRING")) {
        // Removing the memory backend leaves the Keychain to reach the Secret Service on the
        // private bus that the parent set up.
        fnd::Keychain::setBackend(nullptr);
        const bool passcode = qEnvironmentVariable("PAGEWICK_CHILD_SILENT_KEYRING") == "passcode";
        if (passcode)
            SettingsStore::standard().setBool("MainPasscodeIsSet", true);
        launch();
        EXPECT_TRUE(delegate->window->isVisible());
        if (passcode) {
            ASSERT_NE(gate(), nullptr);
            EXPECT_FALSE(gate()->isReady());
        } else {
            EXPECT_EQ(gate(), nullptr);
            EXPECT_EQ(UiDriver::rows(*rootList().table()).size(), 3);
        }
        quit();
        fnd::Keychain::setBackend(store); // nothing to wait for at the end
        return;
    }
    QProcess bus;
    // The daemon writes its bus address on stdout, which the next lines read as a single line.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    QProcess silent;
    silent.setProcessEnvironment(env);
    silent.start(PAGEWICK_SILENT_SECRET_SERVICE, {});
    // Waits for the silent service to print "ready" before any child connects to the bus.
    ASSERT_TRUE(silent.waitForReadyRead(10000));
    EXPECT_EQ(silent.readLine().trimmed(), "ready");
    // Each mode runs this same test binary again, filtered to this test, with the mode in the
    // environment.
    for (const char* mode : {"none", "passcode"}) {
        QProcess child;
        auto childEnv = env;
        childEnv.insert("PAGEWICK_CHILD_SILENT_KEYRING", mode);
        child.setProcessEnvironment(childEnv);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=CredentialFailureTest.SilentSecretServiceStillShowsTheWindow"});
        // The 60-second timeout turns a launch that hangs on the store into a test failure instead
        // of a stuck run.
        ASSERT_TRUE(child.waitForFinished(60000)) << "the launch hung on the credential store";
        const QByteArray out = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << mode << out.toStdString();
        // The gtest summary line confirms the child's test itself passed, not just that the
        // process exited with 0.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    // Both helper processes are killed once the children have finished.
    silent.kill();
    silent.waitForFinished();
    bus.kill();
    bus.waitForFinished();
}

TEST_F(CredentialFailureTest, ChangingAPasswordWhileTheStoreIsDownChangesNothingUntilRetry) {
    storeSecret("privateAccessPassword", "open sesame");
    store->unavailable = true;
    launch();
    rootList().privatePasswordEditing();
    auto* change = qobject_cast<ChangePrivatePasswordViewController*>(driver().topScreen());
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(change->isReady());
    EXPECT_TRUE(change->form->problem()->text().contains("cannot be checked"));
    change->txtOldPassWord->insertText("open sesame");
    // With the store down, the change attempt raises no alert and leaves the screen in place,
    // because the old password cannot be checked.
    change->ChangePassword();
    EXPECT_EQ(UiDriver::alert(), nullptr);
    EXPECT_EQ(driver().topScreen(), change) << "nothing was checked, nothing changed";

    store->unavailable = false;
    change->form->retryButton()->tap();
    ASSERT_TRUE(change->isReady());
    // The old password typed before the retry is still in its field, so only the new pair is
    // filled in.
    change->txtNewPassword->insertText("fresh");
    change->txtRePassword->insertText("fresh");
    change->ChangePassword();
    EXPECT_EQ(store->items.value("privateAccessPassword"), "fresh");
}
