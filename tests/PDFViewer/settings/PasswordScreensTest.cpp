/*
 * Exercises the passcode and private-folder password screens end to end against an in-memory
 * credential backend. SetUp installs that backend as the keychain, gives the recovery code a fixed
 * key and captures every log line; TearDown fails the test if any secret typed here, or the stored
 * recovery code, shows up in that log. Helpers reach the Security screen as a user does, type into
 * fields, read and close alerts, and read the recovery code stored under forgetPassword. Tests
 * cover SecretCheck's acceptance table, setting, changing and removing both secrets, presentation
 * per device family, wrong-entry waits that outlive a relaunch, and a backend that refuses writes.
 */
#include "common/RecoveryCode.h"
#include "common/SecretCheck.h"
#include "common/StoredSecret.h"
#include "common/WrongEntryDelay.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/LockpadSettingsViewController.h"
#include "settings/PasswordForm.h"
#include "settings/PrivateAccessViewController.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "settings/SettingVIewController.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "viewers/AudioRecordViewController.h"

using fnd::Localized;
using fnd::SettingsStore;

class PasswordScreensTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Installed before any launch so every secret the app stores lands in store->items, which
        // the tests read directly.
        fnd::Keychain::setBackend(store);
        // Gives the recovery code a key; SettingsScreenTest shows that with an empty key recovery
        // reports itself unavailable.
        RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
        fnd::Log::setCapture(&log);
    }
    void TearDown() override {
        fnd::Log::setCapture(nullptr);
        // recoveryCode() is read here, before the base TearDown, while the backend still holds it.
        for (const QString& secret :
             {QStringLiteral("2468"), QStringLiteral("9753"), QStringLiteral("open sesame"),
              QStringLiteral("new folder pw"), recoveryCode()})
            if (!secret.isEmpty()) {
                EXPECT_FALSE(log.join('\n').contains(secret)) << "logged: " << secret.toStdString();
            }
        AppTest::TearDown();
    }
    // The Security screen, reached as a user does.
    LockpadSettingsViewController& security() {
        // An already shown Security screen is reused, so repeated calls never push a second one.
        if (auto* s = qobject_cast<LockpadSettingsViewController*>(nav().topViewController()))
            return *s;
        rootList().btnSettingClicked();
        auto* settings = qobject_cast<SettingVIewController*>(nav().topViewController());
        // Row {0, 0} of the settings table is the Passcode Lock row, which opens the Security
        // screen.
        UiDriver::tapRow(*settings->tblView, {0, 0});
        return *qobject_cast<LockpadSettingsViewController*>(nav().topViewController());
    }
    QStringList securityRows() { return UiDriver::rows(*security().tblView); }
    // qobject_cast yields nullptr when the top screen is of another type, so callers assert on the
    // result.
    template <class Screen> Screen* top() const { return qobject_cast<Screen*>(driver().topScreen()); }
    // Clearing first makes each call replace the field's text rather than append to it.
    static void type(ui::TextField* field, const QString& text) {
        field->clear();
        field->insertText(text);
    }
    // An empty title when no alert is shown lets comparisons fail without dereferencing null.
    QString alertTitle() const { return UiDriver::alert() ? UiDriver::alert()->title() : QString(); }
    void closeAlert() const {
        // Button 0 closes the alert, and flushing deferred deletes removes it before the next
        // check looks for an alert.
        UiDriver::tapAlert(0);
        UiDriver::flushDeletes();
    }
    QString recoveryCode() const { return store->items.value("forgetPassword"); }
    PrivateEnterPassWordViewController* gate() const { return top<PrivateEnterPassWordViewController>(); }
    // Return is pressed after typing because the recovery code is only checked on Return, while
    // the right passcode already unlocks on typing.
    void enter(const QString& text) const {
        type(gate()->txtPrivateAccessPassword, text);
        gate()->txtPrivateAccessPassword->pressReturn();
    }

    std::shared_ptr<MemoryCredentialBackend> store = std::make_shared<MemoryCredentialBackend>();
    QStringList log;
};

TEST_F(PasswordScreensTest, AcceptanceRuleTable) {
    // Each row gives the stored secret and recovery code (nullopt for none), the typed entry, and
    // whether it must be accepted.
    struct Row {
        std::optional<QString> stored, code;
        QString entry;
        bool accepted;
    };
    const std::optional<QString> none;
    // The rows show that an empty entry is never accepted, not even against an empty stored
    // secret, the recovery code alone suffices, either value matches when both exist, and "12345"
    // does not match "1234".
    const Row rows[] = {
        {none, none, "", false},
        {none, none, "1234", false},
        {QString(""), none, "", false},
        {QString("1234"), none, "1234", true},
        {QString("1234"), none, "12345", false},
        {QString("1234"), none, "", false},
        {none, QString("0042"), "0042", true},
        {none, QString("0042"), "", false},
        {QString("1234"), QString("0042"), "0042", true},
        {QString("1234"), QString("0042"), "1234", true},
        {QString("1234"), QString("0042"), "12345", false},
        {QString(""), QString("0042"), "", false},
    };
    for (const Row& r : rows) {
        StoredSecret::Loaded loaded;
        loaded.secret = r.stored;
        loaded.recoveryCode = r.code;
        EXPECT_EQ(SecretCheck::accepts(loaded, r.entry), r.accepted)
            << r.stored.value_or("<none>").toStdString() << " / " << r.code.value_or("<none>").toStdString()
            << " / " << r.entry.toStdString();
    }
    StoredSecret::Loaded onlyCode;
    onlyCode.recoveryCode = "0042";
    // The third argument turns the recovery code off, as the change screen needs.
    EXPECT_FALSE(SecretCheck::accepts(onlyCode, "0042", false)) << "the change screen takes no recovery code";
    // sameText compares exactly: non-ASCII text matches itself, case counts, and a longer string
    // never matches.
    EXPECT_TRUE(SecretCheck::sameText("pä ss", "pä ss"));
    EXPECT_FALSE(SecretCheck::sameText("pä ss", "pä sS"));
    EXPECT_FALSE(SecretCheck::sameText("abc", "abcd"));
}

TEST_F(PasswordScreensTest, PasscodeSetTurnedOffAndCancelledFromTheSecurityScreen) {
    launch();
    EXPECT_EQ(securityRows(), (QStringList{"Turn Passcode On", "Change Passcode"}));
    // Row {1, 0} is Change Passcode, which does nothing while no passcode is set.
    UiDriver::tapRow(*security().tblView, {1, 0});
    EXPECT_TRUE(driver().modalStack().isEmpty()) << "the grey row does nothing";

    // Set: blank first field, then a mismatch, then the same text twice.
    UiDriver::tapRow(*security().tblView, {0, 0});
    auto* set = top<PrivateAccessViewController>();
    ASSERT_NE(set, nullptr);
    // PasswordLock is 1 when opened from the Security screen and 0 from the private folder.
    EXPECT_EQ(set->PasswordLock, 1);
    // Only the retype field is filled, so the blank-field alert comes first.
    type(set->txtRetypePassword, "2468");
    set->Done();
    EXPECT_EQ(alertTitle(), "Attention!");
    EXPECT_EQ(UiDriver::alert()->message(), "You can't leave fields blank.");
    closeAlert();
    type(set->txtPassword, "2468");
    type(set->txtRetypePassword, "");
    // Return in the first field and then in the empty retype field submits a mismatch, which gets
    // the private_fail title.
    set->txtPassword->pressReturn();
    set->txtRetypePassword->pressReturn();
    EXPECT_EQ(alertTitle(), Localized::string("private_fail_alert_title"));
    closeAlert();
    EXPECT_FALSE(store->items.contains("MainPasscode"));
    type(set->txtRetypePassword, "2468");
    set->Done();
    // On success the modal goes away with no alert; the flush removes it before the modal stack is
    // checked.
    UiDriver::flushDeletes();
    EXPECT_EQ(UiDriver::alert(), nullptr) << "no alert when the passcode is set";
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_EQ(store->items.value("MainPasscode"), "2468");
    EXPECT_EQ(securityRows(), (QStringList{"Turn Passcode Off", "Change Passcode"}));

    // Turn off: Cancel changes nothing; a wrong entry is refused; the right one removes it.
    UiDriver::tapRow(*security().tblView, {0, 0});
    ASSERT_NE(gate(), nullptr);
    // With a passcode set, row {0, 0} opens the entry gate in type 1, the turn-off mode.
    EXPECT_EQ(gate()->PrivatePasswordType, 1);
    EXPECT_TRUE(driver().tapBarButton("Cancel"));
    UiDriver::flushDeletes();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_EQ(securityRows().first(), "Turn Passcode Off");
    UiDriver::tapRow(*security().tblView, {0, 0});
    enter("1111");
    EXPECT_EQ(alertTitle(), Localized::string("enter_wrong_alert_title"));
    closeAlert();
    // The right entry both closes the gate and removes the stored passcode, so the row text flips
    // back.
    enter("2468");
    UiDriver::flushDeletes();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_FALSE(store->items.contains("MainPasscode"));
    EXPECT_FALSE(StoredSecret::isSet("MainPasscode"));
    EXPECT_EQ(securityRows().first(), "Turn Passcode On");

    relaunch();
    EXPECT_EQ(gate(), nullptr) << "no lock at the next launch";
}

TEST_F(PasswordScreensTest, ChangePasscodeChecksTheOldOneAndEmptyTurnsItOff) {
    storeSecret("MainPasscode", "2468");
    launch();
    ASSERT_NE(gate(), nullptr);
    // Typing the right passcode at the launch lock unlocks without Return.
    type(gate()->txtPrivateAccessPassword, "2468");
    UiDriver::flushDeletes();
    ASSERT_EQ(gate(), nullptr);
    UiDriver::tapRow(*security().tblView, {1, 0});
    auto* change = top<ChangePrivatePasswordViewController>();
    ASSERT_NE(change, nullptr);
    // Mode 0 changes the passcode; the private-folder flow uses mode 1.
    EXPECT_EQ(change->ChangePasswordMode, 0);
    ASSERT_TRUE(change->isReady());

    // Fills old, new and retyped fields, then Return in the last field submits the change.
    const auto attempt = [&](const QString& old, const QString& fresh, const QString& again) {
        type(change->txtOldPassWord, old);
        type(change->txtNewPassword, fresh);
        type(change->txtRePassword, again);
        change->txtRePassword->pressReturn();
    };
    attempt("1111", "9753", "9753");
    EXPECT_EQ(alertTitle(), Localized::string("change_fail_alert_title"));
    closeAlert();
    // The recovery code is refused as the old value here, matching the accepts(..., false) row of
    // the table.
    attempt(recoveryCode(), "9753", "9753");
    EXPECT_EQ(alertTitle(), Localized::string("change_fail_alert_title"))
        << "the recovery code changes nothing";
    closeAlert();
    // A right old value with mismatched new ones gets the private_fail title and leaves the stored
    // passcode as it was.
    attempt("2468", "9753", "9754");
    EXPECT_EQ(alertTitle(), Localized::string("private_fail_alert_title"));
    closeAlert();
    EXPECT_EQ(store->items.value("MainPasscode"), "2468");
    attempt("2468", "9753", "9753");
    EXPECT_EQ(alertTitle(), Localized::string("change_alert_title"));
    closeAlert();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_EQ(store->items.value("MainPasscode"), "9753");

    // To empty: the passcode is off and the rows say so at once.
    UiDriver::tapRow(*security().tblView, {1, 0});
    change = top<ChangePrivatePasswordViewController>();
    // A new value left empty removes the passcode; the closed alert is the one confirming it.
    attempt("9753", "", "");
    closeAlert();
    EXPECT_FALSE(store->items.contains("MainPasscode"));
    EXPECT_EQ(securityRows().first(), "Turn Passcode On");
    relaunch();
    EXPECT_EQ(gate(), nullptr);
}

TEST_F(PasswordScreensTest, PasswordScreensPresentAsAFormSheetOnIpadAndFullScreenWithTheBarCopiedOnIphone) {
    // Each tuple is the device family, its screen height, and whether a form sheet is expected.
    for (const auto& [family, height, sheet] : {std::tuple{fnd::DeviceFamily::iPad, 1024, true},
                                                std::tuple{fnd::DeviceFamily::iPhone, 568, false}}) {
        // The app is quit and the device set before launch, so each family starts fresh.
        quit();
        useDevice(family, height);
        launch();
        UiDriver::tapRow(*security().tblView, {0, 0});
        ASSERT_NE(top<PrivateAccessViewController>(), nullptr);
        ui::NavigationController* modal = driver().topNavigation();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->effectivePresentationStyle() == ui::ViewController::PresentationStyle::FormSheet,
                  sheet);
        EXPECT_EQ(modal->navigationBar()->tintColor(), QColor("#5193ce"));
        // Only full-screen modals on the phone are checked to copy the main bar's translucency.
        if (!sheet) {
            EXPECT_EQ(modal->navigationBar()->isTranslucent(), nav().navigationBar()->isTranslucent());
        }
        EXPECT_TRUE(driver().tapBarButton("Cancel"));
        UiDriver::flushDeletes();
        EXPECT_TRUE(driver().modalStack().isEmpty());
    }
}

TEST_F(PasswordScreensTest, PrivatePasswordSetEnteredWithTheRecoveryCodeChangedAndRemoved) {
    launch();
    // A file in the private folder is created before the password is set.
    makeFile(fnd::Paths::privateFolder() + "/kept.pdf", 10);
    // With no private password stored, editing opens the set screen in PasswordLock 0.
    rootList().privatePasswordEditing();
    auto* set = top<PrivateAccessViewController>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->PasswordLock, 0);
    type(set->txtPassword, "open sesame");
    type(set->txtRetypePassword, "open sesame");
    set->Done();
    EXPECT_EQ(alertTitle(), Localized::string("private_success_alert_title"));
    closeAlert();
    EXPECT_EQ(nav().viewControllers().size(), 1) << "back at the library root";
    EXPECT_EQ(store->items.value("privateAccessPassword"), "open sesame");

    // Enter: wrong, then the recovery code, which becomes the password.
    UiDriver::tapRow(*rootList().table(), {0, 0});
    ASSERT_NE(gate(), nullptr);
    EXPECT_EQ(gate()->PrivatePasswordType, 0);
    enter("guess");
    EXPECT_EQ(alertTitle(), Localized::string("enter_wrong_alert_title"));
    closeAlert();
    const QString code = recoveryCode();
    ASSERT_EQ(code.size(), 4);
    // The four-character recovery code opens the folder and replaces the stored password, so the
    // code becomes the password.
    enter(code);
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
    EXPECT_EQ(store->items.value("privateAccessPassword"), code);
    topList()->backToRootVC();

    // Change with the old value (the code now), then to empty: the folder opens directly.
    rootList().privatePasswordEditing();
    auto* change = top<ChangePrivatePasswordViewController>();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->ChangePasswordMode, 1);
    // The code is accepted as the old value here because it is now the stored password, not as a
    // recovery code.
    type(change->txtOldPassWord, code);
    type(change->txtNewPassword, "new folder pw");
    type(change->txtRePassword, "new folder pw");
    change->ChangePassword();
    EXPECT_EQ(alertTitle(), Localized::string("change_alert_title"));
    closeAlert();
    EXPECT_EQ(store->items.value("privateAccessPassword"), "new folder pw");
    rootList().privatePasswordEditing();
    change = top<ChangePrivatePasswordViewController>();
    type(change->txtOldPassWord, "new folder pw");
    type(change->txtNewPassword, "");
    type(change->txtRePassword, "");
    // An empty new password removes it, and the next tap on the folder row opens the folder with
    // no gate.
    change->ChangePassword();
    closeAlert();
    EXPECT_FALSE(StoredSecret::isSet("privateAccessPassword"));
    UiDriver::tapRow(*rootList().table(), {0, 0});
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
}

TEST_F(PasswordScreensTest, EachSecretCountsItsOwnWrongTriesAndWaitsLongerEachTimeAcrossLaunches) {
    storeSecret("MainPasscode", "2468");
    storeSecret("privateAccessPassword", "open sesame");
    launch();
    const QString code = recoveryCode();
    ASSERT_FALSE(code.isEmpty());
    // Each Return is a try at the passcode and at the recovery code, which has fewer free tries.
    const int passcodeTries = WrongEntryDelay(StoredSecret::mainPasscode).freeTries();
    // The recovery code has fewer free tries, so it starts waiting before the passcode does.
    ASSERT_LT(WrongEntryDelay(StoredSecret::recoveryCode).freeTries(), passcodeTries);
    for (int i = 0; i < passcodeTries; ++i) {
        // Each entry differs ("00000", "00001", ...), because Return on the same wrong text again
        // is not counted.
        enter("0000" + QString::number(i));
        closeAlert();
    }
    // Now both wait, so nothing is checked: the right code waits too, and typing opens nothing.
    enter(code);
    EXPECT_TRUE(UiDriver::alert()->message().contains("Try again in 30 seconds"))
        << UiDriver::alert()->message().toStdString();
    closeAlert();
    // Typing the right passcode during its wait does not unlock, so the gate stays.
    type(gate()->txtPrivateAccessPassword, "2468");
    ASSERT_NE(gate(), nullptr);

    // The wait survives a relaunch; once over, one more wrong try waits twice as long.
    relaunch();
    // The wait was stored and survives the relaunch: 30 s minus 29 s leaves 1 s.
    TestClock::advance(29);
    enter("2468");
    EXPECT_TRUE(UiDriver::alert()->message().contains("Try again in 1 seconds"));
    closeAlert();
    TestClock::advance(1);
    // After the wait one more wrong try doubles it, 30 s to 60 s.
    enter("9999");
    EXPECT_TRUE(UiDriver::alert()->message().contains("Try again in 60 seconds"))
        << UiDriver::alert()->message().toStdString();
    closeAlert();
    TestClock::advance(60);
    type(gate()->txtPrivateAccessPassword, "2468");
    UiDriver::flushDeletes();
    EXPECT_EQ(gate(), nullptr) << "the passcode opens once its wait is over";
    EXPECT_EQ(WrongEntryDelay(StoredSecret::mainPasscode).secondsToWait(), 0);

    // The right passcode cleared its own count only: the recovery code's goes on (its next
    // wrong try waits twice as long), and the private-folder password, never tried, opens.
    UiDriver::tapRow(*rootList().table(), {0, 0});
    ASSERT_NE(gate(), nullptr);
    // The passcode's success did not reset the recovery code's count, so its next wrong try waits
    // 120 s.
    enter("guess");
    EXPECT_TRUE(UiDriver::alert()->message().endsWith("The recovery code can be tried again in 120 seconds."))
        << UiDriver::alert()->message().toStdString();
    closeAlert();
    // During that wait the right code gets the plain wrong-entry message.
    enter(code);
    EXPECT_TRUE(UiDriver::alert()->message().startsWith(Localized::string("enter_wrong_alert_message")));
    closeAlert();
    // The private password was never tried wrong, so it opens at once.
    enter("open sesame");
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
    EXPECT_GT(WrongEntryDelay(StoredSecret::recoveryCode).secondsToWait(), 100);
}

TEST_F(PasswordScreensTest, ReturnAgainOnTheSameWrongEntryCountsItAgainstNothing) {
    storeSecret("MainPasscode", "2468");
    storeSecret("privateAccessPassword", "open sesame");
    launch();
    const QString code = recoveryCode();
    ASSERT_FALSE(code.isEmpty());
    // At the lock, then at the private folder: two wrong entries sent three times each are two
    // tries of the recovery code, not six, so its wait (from its third wrong try) has not
    // begun and the code still opens.
    for (const bool privateFolder : {false, true}) {
        if (privateFolder)
            UiDriver::tapRow(*rootList().table(), {0, 0});
        ASSERT_NE(gate(), nullptr);
        // Two wrong entries, each sent three times with Return, count as two recovery-code tries;
        // the message stays the plain one without a wait.
        for (const QString entry : {"13579", "97531"}) {
            for (int i = 0; i < 3; ++i) {
                enter(entry);
                EXPECT_EQ(UiDriver::alert()->message(), Localized::string("enter_wrong_alert_message"));
                closeAlert();
            }
        }
        // The code still opens, showing no wait began; the loop then repeats at the private-folder
        // gate.
        enter(code);
        UiDriver::flushDeletes();
        EXPECT_EQ(gate(), nullptr) << (privateFolder ? "private folder" : "lock");
    }
    EXPECT_TRUE(topList()->isPrivateFolder());
}

TEST_F(PasswordScreensTest, TheLockComesAboveAnOpenViewerOnReturnAndTheRecoveryCodeOpensIt) {
    storeSecret("MainPasscode", "2468");
    launch();
    type(gate()->txtPrivateAccessPassword, "2468");
    UiDriver::flushDeletes();
    // The recorder opens on top of the library so the lock must come above a viewer.
    rootList().ToolbarButton(MTViewController::Recorder);
    ASSERT_NE(top<AudioRecordViewController>(), nullptr);
    app->enterBackground();
    app->enterForeground();
    ASSERT_NE(gate(), nullptr);
    // Type 2 is the gate shown on return from the background.
    EXPECT_EQ(gate()->PrivatePasswordType, 2);
    SettingsStore::standard().setBool("ORIENTATION", true);
    // With the rotation lock on, the lock's stack still turns while the main stack does not.
    EXPECT_TRUE(driver().topNavigation()->shouldAutorotate())
        << "the lock turns whatever the rotation lock says";
    EXPECT_FALSE(nav().shouldAutorotate());
    // The recovery code only works on Return, so typing alone leaves the gate up.
    type(gate()->txtPrivateAccessPassword, recoveryCode());
    EXPECT_NE(gate(), nullptr) << "the recovery code needs the return key";
    gate()->txtPrivateAccessPassword->pressReturn();
    UiDriver::flushDeletes();
    EXPECT_NE(top<AudioRecordViewController>(), nullptr) << "the viewer is still there";
}

TEST_F(PasswordScreensTest, AStoreThatFailsWhileSettingChangesNothing) {
    launch();
    // The backend refuses writes while unavailable is set.
    store->unavailable = true;
    UiDriver::tapRow(*security().tblView, {0, 0});
    auto* set = top<PrivateAccessViewController>();
    type(set->txtPassword, "2468");
    type(set->txtRetypePassword, "2468");
    set->Done();
    // A failed save keeps the screen up and shows "Nothing was saved." in the form's problem text.
    ASSERT_NE(top<PrivateAccessViewController>(), nullptr) << "the screen stays";
    EXPECT_TRUE(set->form->problem()->text().startsWith("Nothing was saved."))
        << set->form->problem()->text().toStdString();
    EXPECT_FALSE(StoredSecret::isSet("MainPasscode"));
    store->unavailable = false;
    // The same screen retried after the store recovers saves and closes.
    set->Done();
    UiDriver::flushDeletes();
    EXPECT_TRUE(StoredSecret::isSet("MainPasscode"));
    EXPECT_EQ(securityRows().first(), "Turn Passcode Off");
}
