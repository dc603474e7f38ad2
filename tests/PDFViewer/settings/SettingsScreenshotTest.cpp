/*
 * Drives the app through its settings, Security, passcode, lock and private-folder screens for
 * three device shapes, each in two orientations, and saves a PNG of every state under screenshots
 * in the working directory. One in-memory credential backend is installed once and shared by all
 * six passes. Each pass quits, clears the main passcode, relaunches, and then walks the screens in
 * a fixed order, because later steps read controllers that earlier taps pushed. The backend's
 * unavailable flag and its items map are changed directly to stage the store-down and
 * missing-secret lock states.
 */
#include "common/RecoveryCode.h"
#include "common/StoredSecret.h"
#include "library/MTViewController.h"
#include "settings/LockpadSettingsViewController.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "settings/SettingVIewController.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

#include <QApplication>
#include <QDir>

// Saves the settings, Security and password screens on each family and orientation
// (build/tests/screenshots) for a look by eye.
class SettingsScreenshotTest : public AppTest {
  protected:
    // Inserts into the lock's password field, then flushes pending deletions so screens closed by
    // the input are gone before the next step reads the stack.
    static void type(PrivateEnterPassWordViewController* lock, const QString& text) {
        lock->txtPrivateAccessPassword->insertText(text);
        UiDriver::flushDeletes();
    }
};

TEST_F(SettingsScreenshotTest, SettingsSecurityAndPasswordScreens) {
    const QString dir = QDir::currentPath() + "/screenshots";
    auto store = std::make_shared<MemoryCredentialBackend>();
    fnd::Keychain::setBackend(store);
    // The shapes are iPad at 1024 tall and iPhone at 480 and 568 tall. Two orientations each gives
    // six passes with ten captures per pass.
    for (const auto& [family, height, name] : {std::tuple{fnd::DeviceFamily::iPad, 1024, "ipad"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 480, "iphone"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 568, "iphone-568h"}}) {
        for (const auto orientation : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            // Portrait adds nothing to the name, so files read, for example, security-ipad.png and
            // security-iphone-568h-landscape.png.
            const QString suffix =
                QString(name) + (orientation == fnd::Orientation::Portrait ? "" : "-landscape");
            // Every pass restarts with an empty main passcode, so row 0 of Security captures the
            // set-passcode screen rather than the change screen.
            quit();
            storeSecret("MainPasscode", "");
            useDevice(family, height);
            launch();
            // As the user sees it: an active window, where the control with the keyboard shows it.
            QApplication::setActiveWindow(delegate->window.get());
            if (orientation != fnd::Orientation::Portrait) {
                ASSERT_TRUE(delegate->window->rotateTo(orientation));
            }
            const auto shoot = [&](const QString& screen) {
                // Advancing the test clock by one second before each capture lets pending timed
                // work finish before the frame is taken.
                TestClock::advance(1);
                EXPECT_TRUE(
                    UiDriver::screenshot(*delegate->window, dir + "/" + screen + "-" + suffix + ".png"));
            };
            rootList().btnSettingClicked();
            shoot("settings");
            auto* settings = qobject_cast<SettingVIewController*>(nav().topViewController());
            // Scrolls to the last row. The offset is content height minus viewport height, so 900
            // - 400 gives 500.
            settings->tblView->setContentOffset(
                {0, settings->tblView->contentHeight() - settings->tblView->viewport()->height()});
            shoot("settings-bottom");
            UiDriver::tapRow(*settings->tblView, {0, 0});
            shoot("security");
            auto* security = qobject_cast<LockpadSettingsViewController*>(nav().topViewController());
            UiDriver::tapRow(*security->tblView, {0, 0});
            shoot("passcode-set");
            driver().tapBarButton("Cancel");
            UiDriver::flushDeletes();

            // With a passcode now stored, a background and foreground round trip brings up the
            // lock screen that is captured next.
            storeSecret("MainPasscode", "2468");
            app->enterBackground();
            app->enterForeground();
            shoot("lock");

            // Reloading while the store is unavailable renders the lock's store-down state. The
            // flag is cleared straight after so later reads succeed.
            store->unavailable = true;
            auto* lock = qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
            ASSERT_NE(lock, nullptr);
            lock->reloadSecret();
            shoot("lock-store-down");
            store->unavailable = false;
            // Gone from the keyring, in a build with a recovery key: the way back shows.
            RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
            StoredSecret::ensureRecoveryPair(nullptr);
            store->items.remove("MainPasscode");
            lock->reloadSecret();
            shoot("lock-missing");
            RecoveryCode::overrideKey(std::nullopt);
            store->items.insert("MainPasscode", "2468");
            lock->reloadSecret();
            // A refusal stands over the lock.
            lock->txtPrivateAccessPassword->insertText("1357");
            lock->txtPrivateAccessPassword->pressReturn();
            shoot("lock-refused");
            UiDriver::tapAlert(0);
            lock->txtPrivateAccessPassword->clear();
            type(lock, "2468");

            // The change screen, and the private folder's own gate.
            UiDriver::tapRow(*security->tblView, {1, 0});
            shoot("passcode-change");
            driver().tapBarButton("Cancel");
            UiDriver::flushDeletes();
            // Storing a private-folder password before returning to the root list makes row 0 of
            // that list show the folder's password gate.
            storeSecret("privateAccessPassword", "open sesame");
            nav().popToRootViewControllerAnimated(false);
            UiDriver::tapRow(*rootList().table(), {0, 0});
            shoot("private-gate");
        }
    }
}
