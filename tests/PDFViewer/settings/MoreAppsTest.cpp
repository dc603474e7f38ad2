/*
 * Drives the More Apps settings screen through the app harness. Each fixture registers a URL
 * opener that records every address it is given in opened, launches the app, and pushes a fresh
 * MoreAppsViewControlller with three store addresses onto the navigation stack. Tests tap the
 * screen's buttons, read the newest visible alert through shownAlert, and compare its texts and
 * the recorded addresses. Further tests check that the screen and its stack stay in portrait,
 * including after the passcode lock turned the window, and save screenshots on two device
 * families.
 */
#include "app/GettingStartedViewController.h"
#include "foundation/SettingsStore.h"
#include "foundation/UrlOpener.h"
#include "settings/MoreAppsViewControlller.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "support/AppHarness.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

#include <QDir>

class MoreAppsTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Registered before launch so that every address the app asks to open lands in opened; the
        // lambda reports success for each one.
        fnd::UrlOpener::setOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        launch();
        auto screen = std::make_unique<MoreAppsViewControlller>();
        // One address per button, in button order; the first test compares opened against these
        // exact strings, and the second test overwrites them with empty strings.
        screen->storeUrls = {"https://store.example/strongbin", "https://store.example/echolot",
                             "https://store.example/longhaul"};
        // Raw pointer taken before the move, because ownership passes to the navigation
        // controller; it stays usable only while the screen is on the stack.
        more = screen.get();
        nav().pushViewController(std::move(screen), false);
    }
    // The last visible alert is treated as the newest; nullptr when none is shown, so callers
    // assert before use.
    ui::AlertView* shownAlert() const {
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }

    MoreAppsViewControlller* more = nullptr;
    // Addresses are kept in call order; tests clear the list before each tap so only that tap's
    // effect is compared.
    QStringList opened;
};

TEST_F(MoreAppsTest, EachButtonPitchesItsApplicationAndOnlyTheStoreButtonOpensItsPage) {
    EXPECT_EQ(more->title(), "More Apps");
    const struct {
        QString title, message, url;
    } apps[] = {
        {"Strongbin Pro", "Get Strongbin Pro today at great discount and Secure Photos,videos and Document.",
         "https://store.example/strongbin"},
        {"Voice Recorder", "Get Echolot today at great discount and start creating memos and share them.",
         "https://store.example/echolot"},
        {"Longhaul", "Get Longhaul today at great discount and start Riding.",
         "https://store.example/longhaul"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(apps[i].title.toStdString());
        // Each button is tapped twice: index 0 ("OK") must open nothing, index 1 ("Show in App
        // Store") exactly that app's address, e.g. i = 1 and index 1 expect only the echolot
        // address.
        for (int index : {0, 1}) {
            opened.clear();
            more->button(i)->tap();
            ui::AlertView* alert = shownAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), apps[i].title);
            EXPECT_EQ(alert->message(), apps[i].message);
            EXPECT_EQ(alert->buttonTitles(), (QStringList{"OK", "Show in App Store"}));
            alert->clickButtonAtIndex(index);
            EXPECT_EQ(opened, index == 1 ? QStringList{apps[i].url} : QStringList{});
        }
    }
}

TEST_F(MoreAppsTest, AReplacedAlertOrAnEmptyAddressOpensNothing) {
    more->btnEcholotClicked();
    // QPointer goes null if the first alert is deleted, which the assert below detects before the
    // stale alert is clicked.
    QPointer<ui::AlertView> stale = shownAlert();
    more->btnEcholotClicked(); // a second tap replaces the kept alert
    ASSERT_TRUE(stale);
    ASSERT_NE(stale.data(), more->alertEcholot.data());
    // The screen acts only on the alert it still holds in alertEcholot, so the store button of the
    // replaced one must open nothing.
    more->alertViewClickedButtonAtIndex(stale, 1);
    EXPECT_TRUE(opened.isEmpty()) << "an alert this screen no longer keeps";
    more->alertViewClickedButtonAtIndex(more->alertEcholot, 1);
    EXPECT_EQ(opened, QStringList{"https://store.example/echolot"});

    opened.clear();
    ui::AlertView::dismissAll();
    // With an empty address for every app, the store button must open nothing and show a further
    // alert naming the app instead.
    more->storeUrls = {"", "", ""};
    more->btnStrongbinClicke();
    UiDriver::tapAlertButton("Show in App Store");
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_NE(UiDriver::alert(), nullptr) << "a store address the build lacks is told where it is tapped";
    EXPECT_EQ(UiDriver::alert()->message(), "The store page of Strongbin Pro is not set up in this build.");
    ui::AlertView::dismissAll();
}

TEST_F(MoreAppsTest, TheScreenKeepsPortraitWhileItIsOnTheStack) {
    EXPECT_TRUE(more->isPortraitOnly());
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    EXPECT_EQ(fnd::Device::orientation(), fnd::Orientation::Portrait);
}

// A stack kept in portrait that was left sideways (opened turned, or turned by the passcode
// lock above it) can always be turned back to portrait, and then stays there.
TEST_F(MoreAppsTest, AStackKeptInPortraitCanAlwaysBeTurnedBackToIt) {
    // The fixture's screen is popped and its deletion flushed, so the window can turn sideways
    // while no portrait-only screen is on the stack; more is not used after this.
    nav().popViewControllerAnimated(false);
    UiDriver::flushDeletes();
    ASSERT_TRUE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    // Sideways to sideways is refused, portrait is accepted, and from then on leaving portrait is
    // refused.
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeRight));
    EXPECT_TRUE(delegate->window->rotateTo(fnd::Orientation::Portrait));
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    nav().popViewControllerAnimated(false);

    // The library under the rotation lock, turned by the passcode lock that turns anyway.
    fnd::SettingsStore::standard().setBool("ORIENTATION", true);
    // A stored passcode makes the background and foreground round trip below put the lock screen
    // on top.
    storeSecret("MainPasscode", "2468");
    app->enterBackground();
    app->enterForeground();
    auto* lock = qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    ASSERT_TRUE(waitForCredentials());
    // Inserting the right passcode unlocks without a Return press; the flush lets the lock screen
    // go away before isLocked is checked.
    lock->txtPrivateAccessPassword->insertText("2468");
    UiDriver::flushDeletes();
    ASSERT_FALSE(delegate->isLocked());
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeRight));
    EXPECT_TRUE(delegate->window->rotateTo(fnd::Orientation::Portrait));
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
}

// Saves the screen on both families (build/tests/screenshots) for a look by eye.
TEST_F(MoreAppsTest, Screenshots) {
    const QString dir = QDir::currentPath() + "/screenshots";
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/moreapps-ipad.png"));
    more->btnStrongbinClicke();
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/moreapps-ipad-alert.png"));
    ui::AlertView::dismissAll();
    // quit and useDevice come before each launch, so every family starts a new app; the fixture's
    // more is gone after the first quit.
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 568);
    launch();
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/moreapps-iphone.png"));
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 480);
    launch();
    nav().pushViewController(std::make_unique<GettingStartedViewController>(), false);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/gettingstarted-iphone.png"));
}
