#include "common/StoredSecret.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "mail/MailComposeViewController.h"
#include "mail/MailComposer.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/LockpadSettingsViewController.h"
#include "settings/PasswordForm.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "settings/SettingVIewController.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Popover.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "widgets/ProgressAlert.h"
#include "widgets/ProgressAlertView.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

using fnd::Localized;

// The passcode lock as a wall: nothing under it answers a pointer, a key, a leftover dialog,
// a late callback or a timer, and only the right entry takes it away.
class PasscodeLockTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fnd::Keychain::setBackend(store);
        storeSecret("MainPasscode", "2468");
    }
    PrivateEnterPassWordViewController* lock() const {
        auto* top = qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
        return top && top->PrivatePasswordType == PrivateEnterPassWordViewController::ApplicationLock
                   ? top
                   : nullptr;
    }
    void unlock(const QString& passcode = "2468") const {
        ASSERT_NE(lock(), nullptr);
        lock()->txtPrivateAccessPassword->clear();
        lock()->txtPrivateAccessPassword->insertText(passcode);
        UiDriver::flushDeletes();
        ASSERT_EQ(lock(), nullptr);
    }
    void awayAndBack() const {
        app->enterBackground();
        app->enterForeground();
    }
    // Real key events, sent where the keyboard is, as the window's own widgets get them.
    QWidget* focus() const { return delegate->window->focusWidget(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* target = focus() ? focus() : delegate->window.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        UiDriver::flushDeletes();
    }
    void typeKeys(const QString& text) const { QTest::keyClicks(focus(), text); }
    bool insideLock(const QWidget* w) const {
        ui::ViewController* shown = driver().modalStack().last();
        return w && shown->view()->isAncestorOf(w);
    }
    LockpadSettingsViewController& security() const {
        if (auto* shown = qobject_cast<LockpadSettingsViewController*>(nav().topViewController()))
            return *shown;
        rootList().btnSettingClicked();
        auto* settings = qobject_cast<SettingVIewController*>(nav().topViewController());
        UiDriver::tapRow(*settings->tblView, {0, 0});
        return *qobject_cast<LockpadSettingsViewController*>(nav().topViewController());
    }
    // The password screen a Security row opens, once it has read the stored secret.
    template <class Screen> Screen* openSecurityRow(int section) const {
        UiDriver::tapRow(*security().tblView, {section, 0});
        auto* screen = qobject_cast<Screen*>(driver().topScreen());
        return screen && screen->isReady() ? screen : nullptr;
    }

    std::shared_ptr<MemoryCredentialBackend> store = std::make_shared<MemoryCredentialBackend>();
};

TEST_F(PasscodeLockTest, AlertsMenusAndPopoversLeftOpenAreCancelledBeforeTheLockAndTheMailSheetWaitsUnderIt) {
    launch();
    unlock();
    const QString file = makeFile(fnd::Paths::documents() + "/keep.txt", 10);
    rootList().getAlltheFilesAndFolderFromDirectory();
    rootList().Editing();
    UiDriver::tapRow(*rootList().table(), rowOf(rootList(), "keep.txt"));
    rootList().DelateTheDocument();
    ASSERT_NE(UiDriver::alert(), nullptr);
    rootList().btnDropBoxClicked();
    ASSERT_NE(UiDriver::actionSheet(), nullptr);
    std::optional<mail::MailComposeResult> mailed;
    mail::DesktopMailComposer().compose({}, [&](mail::MailComposeResult r, const QString&) { mailed = r; });
    ASSERT_NE(mail::DesktopMailComposer::currentSheet(), nullptr);

    awayAndBack();
    UiDriver::flushDeletes();
    EXPECT_EQ(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::actionSheet(), nullptr);
    EXPECT_TRUE(delegate->window->overlays().isEmpty());
    // The mail sheet is a screen of the window: it keeps what was typed, covered by the lock.
    ASSERT_NE(lock(), nullptr);
    ui::ViewController* sheet = mail::DesktopMailComposer::currentSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(delegate->window->canReach(sheet));
    EXPECT_FALSE(mailed.has_value());
    unlock();
    EXPECT_EQ(UiDriver::alert(), nullptr) << "answered, not kept for later";
    EXPECT_EQ(UiDriver::actionSheet(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(file)) << "answered No, never Yes";
    ASSERT_EQ(mail::DesktopMailComposer::currentSheet(), sheet);
    EXPECT_TRUE(delegate->window->canReach(sheet));
    qobject_cast<mail::MailComposeViewController*>(sheet)->cancel();
    UiDriver::flushDeletes();
    EXPECT_EQ(mailed, mail::MailComposeResult::Cancelled);
    EXPECT_EQ(driver().modalStack().size(), 0) << "the menu chose nothing";

    // A popover (the tablet's photo picker) goes the same way.
    MTViewController& list = *topList(); // the fresh list the return brought
    list.ToolbarButton(MTViewController::Downloads);
    list.downloadPanelButton(MTViewController::kImportButtonTag);
    ASSERT_NE(list.shownPopover(), nullptr);
    ASSERT_TRUE(list.shownPopover()->isPopoverVisible());
    awayAndBack();
    EXPECT_FALSE(list.shownPopover()->isPopoverVisible());
    EXPECT_NE(lock(), nullptr);
}

TEST_F(PasscodeLockTest, AnAlertRaisedUnderTheLockWaitsHiddenUntilItHasGone) {
    launch();
    ASSERT_NE(lock(), nullptr);
    QStringList answers;
    auto* late = new ui::AlertView("Download finished", "done.pdf", nullptr, "Ok", {});
    late->onClick = [&](ui::AlertView*, int index) { answers << QString::number(index); };
    late->show();
    EXPECT_EQ(UiDriver::alert(), nullptr) << "nothing of the library shows over the lock";
    EXPECT_TRUE(late->isVisible());
    unlock();
    ASSERT_EQ(UiDriver::alert(), late);
    UiDriver::tapAlert(0);
    EXPECT_EQ(answers, QStringList{"0"});
}

TEST_F(PasscodeLockTest, TabSpaceReturnAndEscapeStayInsideTheLock) {
    launch();
    QApplication::setActiveWindow(delegate->window.get());
    ASSERT_NE(lock(), nullptr);
    ASSERT_TRUE(lock()->isReady());
    EXPECT_EQ(focus(), lock()->txtPrivateAccessPassword.data());
    EXPECT_FALSE(rootList().view()->isEnabled()) << "the covered library takes no input";
    const auto navBefore = nav().viewControllers();

    // Every stop of Tab and Shift+Tab is in the lock, and Space there presses nothing below.
    QSet<QWidget*> stops;
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
        for (int i = 0; i < 8; ++i) {
            press(key);
            ASSERT_TRUE(insideLock(focus())) << "Tab left the lock";
            stops.insert(focus());
            press(Qt::Key_Space);
        }
    }
    EXPECT_EQ(stops, QSet<QWidget*>{lock()->txtPrivateAccessPassword.data()});
    press(Qt::Key_Escape);
    EXPECT_NE(lock(), nullptr);
    EXPECT_EQ(nav().viewControllers(), navBefore);
    EXPECT_EQ(driver().modalStack().size(), 1);
    EXPECT_EQ(UiDriver::actionSheet(), nullptr);

    // The typed spaces are an entry like any other: Return refuses it with one alert, which
    // has the keyboard; Return answers it and the keyboard is back in the field.
    press(Qt::Key_Return);
    ASSERT_EQ(UiDriver::alerts().size(), 1);
    EXPECT_FALSE(insideLock(focus()));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    EXPECT_TRUE(UiDriver::alerts().isEmpty()) << "Return answered the alert, not the field below";
    EXPECT_EQ(focus(), lock()->txtPrivateAccessPassword.data());

    // With the keyring down the field is off: Tab reaches only the lock's retry button.
    store->unavailable = true;
    lock()->reloadSecret();
    ASSERT_FALSE(lock()->txtPrivateAccessPassword->isEnabled());
    stops.clear();
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        stops.insert(focus());
        press(Qt::Key_Space);
    }
    EXPECT_EQ(stops, QSet<QWidget*>{lock()->form->retryButton()});
    EXPECT_NE(lock(), nullptr);
    EXPECT_EQ(driver().modalStack().size(), 1);
}

TEST_F(PasscodeLockTest, TypedTriesCountOnceEachAndReturnOnTheSameEntryDoesNotCountAgain) {
    launch();
    QApplication::setActiveWindow(delegate->window.get());
    ASSERT_TRUE(lock()->isReady());
    const QString wrong = Localized::string("enter_wrong_alert_message");
    // Four typed tries, each followed by Return: had Return counted again, the wait would
    // have begun at the third.
    for (const QString entry : {"1111", "1112", "1113", "1114"}) {
        typeKeys(entry);
        press(Qt::Key_Return);
        ASSERT_EQ(UiDriver::alerts().size(), 1);
        EXPECT_EQ(UiDriver::alert()->message(), wrong) << entry.toStdString();
        press(Qt::Key_Return);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Backspace);
    }
    // The fifth typed try starts the wait at once; meanwhile typing the passcode opens nothing.
    typeKeys("1115");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_TRUE(UiDriver::alert()->message().contains("Try again in 30 seconds"));
    press(Qt::Key_Return);
    lock()->txtPrivateAccessPassword->clear();
    typeKeys("2468");
    EXPECT_NE(lock(), nullptr);
    TestClock::advance(30);
    lock()->txtPrivateAccessPassword->clear();
    typeKeys("2468");
    UiDriver::flushDeletes();
    EXPECT_EQ(lock(), nullptr) << "the passcode still opens at its last character";
}

TEST_F(PasscodeLockTest, ALateDismissalWaitsBelowTheLockAndAPresentationWaitsForItToGo) {
    launch();
    unlock();
    auto* change = openSecurityRow<ChangePrivatePasswordViewController>(1);
    ASSERT_NE(change, nullptr);
    change->txtOldPassWord->insertText("2468");
    change->txtNewPassword->insertText("9753");
    change->txtRePassword->insertText("9753");
    store->holdAnswers = true;
    change->ChangePassword();
    // While the store works the sheet cannot be left.
    EXPECT_FALSE(driver().tapBarButton("Cancel"));
    EXPECT_FALSE(delegate->window->escape());
    ASSERT_EQ(driver().topScreen(), change);

    awayAndBack();
    ASSERT_NE(lock(), nullptr);
    store->answerHeld();
    // The sheet's answer arrived under the lock: it is applied, but the sheet's dismissal and
    // its alert wait, and the lock stays on top.
    EXPECT_EQ(store->items.value("MainPasscode"), "9753");
    ASSERT_NE(lock(), nullptr);
    EXPECT_EQ(driver().modalStack().size(), 2);
    EXPECT_EQ(UiDriver::alert(), nullptr);
    // Something below asks to present: it waits too.
    auto late = std::make_unique<ui::ViewController>();
    late->setTitle("Late");
    rootList().presentViewController(std::move(late), false);
    EXPECT_NE(lock(), nullptr);
    EXPECT_EQ(driver().modalStack().size(), 2);

    unlock("9753");
    EXPECT_EQ(driver().modalStack().size(), 1);
    EXPECT_EQ(driver().topScreen()->title(), "Late");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), Localized::string("change_alert_title"));
}

TEST_F(PasscodeLockTest, CancelDuringARemovalCannotLeaveAndTheAnswerIsKeptAfterwards) {
    launch();
    unlock();
    auto* confirm = openSecurityRow<PrivateEnterPassWordViewController>(0);
    ASSERT_NE(confirm, nullptr);
    store->holdAnswers = true;
    confirm->txtPrivateAccessPassword->insertText("2468");
    confirm->txtPrivateAccessPassword->pressReturn();
    EXPECT_FALSE(driver().tapBarButton("Cancel"));
    EXPECT_FALSE(delegate->window->escape());
    ASSERT_EQ(driver().topScreen(), confirm);
    store->answerHeld();
    UiDriver::flushDeletes();
    EXPECT_TRUE(driver().modalStack().isEmpty());
    EXPECT_FALSE(StoredSecret::isSet("MainPasscode"));
    EXPECT_EQ(UiDriver::rows(*security().tblView).first(), "Turn Passcode On");

    // A pushed screen has no Back while the store works.
    nav().popToRootViewControllerAnimated(false);
    storeSecret("privateAccessPassword", "open sesame");
    rootList().privatePasswordEditing();
    auto* change = qobject_cast<ChangePrivatePasswordViewController*>(nav().topViewController());
    ASSERT_NE(change, nullptr);
    ASSERT_TRUE(change->isReady());
    change->txtOldPassWord->insertText("open sesame");
    store->holdAnswers = true;
    change->ChangePassword();
    EXPECT_TRUE(change->navigationItem().hidesBackButton());
    EXPECT_FALSE(delegate->window->escape());
    ASSERT_EQ(nav().topViewController(), change);
    store->answerHeld();
    UiDriver::flushDeletes();
    EXPECT_EQ(nav().viewControllers().size(), 1) << "back at the library root once stored";
    EXPECT_FALSE(StoredSecret::isSet("privateAccessPassword"));

    // An answer that comes after its screen has gone still moves the marker.
    storeSecret("MainPasscode", "2468");
    store->holdAnswers = true;
    {
        QObject screen;
        StoredSecret::store(StoredSecret::mainPasscode, QString(), &screen, [](const QString&) {});
    }
    store->answerHeld();
    EXPECT_FALSE(store->items.contains("MainPasscode"));
    EXPECT_FALSE(StoredSecret::isSet("MainPasscode")) << "marker and store agree";
}

TEST_F(PasscodeLockTest, ATransfersProgressAlertStaysBelowTheLockWhichStillTakesTheKeyboard) {
    launch();
    unlock();
    QApplication::setActiveWindow(delegate->window.get());
    ui::Window& window = *delegate->window;
    const QPoint middle = window.rect().center();
    const auto onTop = [&](const QWidget* part) {
        const QWidget* hit = window.childAt(middle);
        return part && hit && (hit == part || part->isAncestorOf(hit));
    };
    // A download's progress alert covers the window and holds its input back.
    delegate->altProgress = std::make_unique<widgets::ProgressAlert>("Downloading\nbig.pdf");
    delegate->showProgressView();
    ASSERT_TRUE(onTop(delegate->altProgress->alertView()));

    awayAndBack();
    ASSERT_NE(lock(), nullptr);
    ASSERT_TRUE(lock()->isReady());
    EXPECT_TRUE(onTop(lock()->view())) << "the lock covers the progress alert";
    // The next file's alert, raised under the lock, goes below it too.
    delegate->altProgress = std::make_unique<widgets::ProgressAlert>("Downloading\nnext.pdf");
    delegate->showProgressView();
    QCoreApplication::processEvents();
    EXPECT_TRUE(onTop(lock()->view()));
    // The lock and its own alert take the keyboard all the same.
    typeKeys("1357");
    press(Qt::Key_Return);
    ASSERT_EQ(UiDriver::alerts().size(), 1);
    press(Qt::Key_Return);
    EXPECT_TRUE(UiDriver::alerts().isEmpty());
    lock()->txtPrivateAccessPassword->clear();
    typeKeys("2468");
    UiDriver::flushDeletes();
    ASSERT_EQ(lock(), nullptr);
    EXPECT_TRUE(onTop(delegate->altProgress->alertView())) << "back over the library it covered";
}
