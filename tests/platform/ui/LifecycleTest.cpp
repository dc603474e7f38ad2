/*
 * Checks the screen lifecycle in navigation stacks, modal presentation, bars and rotation. Each
 * ProbeScreen callback is written into a shared string log, and the log is compared with the
 * expected order. The Lifecycle fixture owns two kept screens, A and B, plus a stack and a window
 * built on demand; showStack builds them around A and clears the log so that each test sees only
 * its own steps. Owned screens are handed over as unique_ptr and are deleted only when
 * UiDriver::flushDeletes runs, which the tests use to tell owned screens from kept ones. Rotation
 * reuses the same fixture with injected autorotation rules.
 */
#include "ProbeScreen.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Animation.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

using ui::NavigationController;
using ui::ViewController;

namespace {

class Lifecycle : public UiTest {
  protected:
    // A shown window whose root is a navigation stack on screen A.
    void showStack() {
        nav = std::make_unique<NavigationController>(&a);
        window = std::make_unique<ui::Window>();
        window->setRootViewController(nav.get());
        window->makeKeyAndVisible();
        // Drops A's load and appear entries from showing the window.
        log.clear();
    }
    void TearDown() override {
        // The window goes before the stack it was given as its root, so it never points at a
        // deleted controller.
        window.reset();
        nav.reset();
        UiTest::TearDown();
    }

    // Declared before a and b, so it is destroyed after them; their destructors still append to
    // it.
    QStringList log;
    // A and B are passed to stacks as plain pointers, so they stay owned by the fixture.
    ProbeScreen a{QStringLiteral("A"), log};
    ProbeScreen b{QStringLiteral("B"), log};
    std::unique_ptr<NavigationController> nav;
    std::unique_ptr<ui::Window> window;
};

TEST_F(Lifecycle, ViewLoadsOnceOnFirstDisplayNeverInTheConstructor) {
    QStringList own;
    ProbeScreen screen(QStringLiteral("S"), own);
    EXPECT_FALSE(screen.isViewLoaded());
    NavigationController stack(&screen);
    EXPECT_FALSE(screen.isViewLoaded()) << "pushing onto a stack that is not shown loads nothing";
    ui::Window w;
    w.setRootViewController(&stack);
    w.makeKeyAndVisible();
    EXPECT_EQ(own, (QStringList{"S:load", "S:willAppear", "S:didAppear"}));
    // A later view() call uses the loaded view, so the load entry stays at one.
    screen.view();
    EXPECT_EQ(own.count("S:load"), 1);
}

TEST_F(Lifecycle, PushAndPopFollowTheOrderWillThenDid) {
    showStack();
    nav->pushViewController(&b, true);
    // B loads before any notification, and both will-calls come before both did-calls.
    EXPECT_EQ(log,
              (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
    log.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(true), &b);
    EXPECT_EQ(log, (QStringList{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{&a});
}

TEST_F(Lifecycle, AnimatedTransitionsFinishWhenTheClockReachesTheirEnd) {
    showStack();
    ui::Animation::setInstant(false);
    nav->pushViewController(&b, true);
    // With animations running, the did-calls wait until the clock reaches the end of the default
    // duration.
    EXPECT_EQ(log, (QStringList{"B:load", "A:willDisappear", "B:willAppear"}));
    TestClock::advance(ui::Animation::kDefaultDuration);
    EXPECT_EQ(log.mid(3), (QStringList{"A:didDisappear", "B:didAppear"}));
    log.clear();
    nav->popViewControllerAnimated(false);
    // Both will-calls and both did-calls arrive at once.
    EXPECT_EQ(log.size(), 4) << "an unanimated pop completes at once";
}

TEST_F(Lifecycle, KeptScreenIsPushedAgainAndOwnedScreenIsDeletedAfterItsPop) {
    showStack();
    // Two rounds prove that a kept screen can be pushed again after being popped.
    for (int round = 0; round < 2; ++round) {
        nav->pushViewController(&b, false);
        EXPECT_EQ(nav->topViewController(), &b);
        EXPECT_FALSE(nav->owns(&b));
        nav->popViewControllerAnimated(false);
        // Runs pending deletions, so a kept screen deleted by mistake would log B:deleted.
        UiDriver::flushDeletes();
    }
    EXPECT_EQ(log.count("B:load"), 1) << "the kept screen keeps its view";
    EXPECT_FALSE(log.contains("B:deleted"));

    auto owned = std::make_unique<ProbeScreen>(QStringLiteral("C"), log);
    ViewController* c = owned.get();
    nav->pushViewController(std::move(owned), false);
    EXPECT_TRUE(nav->owns(c));
    // The popped owned screen is returned, and its deletion waits for flushDeletes.
    EXPECT_EQ(nav->popViewControllerAnimated(false), c) << "still valid right after the pop";
    EXPECT_FALSE(log.contains("C:deleted"));
    UiDriver::flushDeletes();
    EXPECT_TRUE(log.contains("C:deleted"));
}

TEST_F(Lifecycle, PopToRootAndToScreenNotifyOnlyTheEnds) {
    showStack();
    QStringList quiet;
    ProbeScreen middle(QStringLiteral("M"), quiet);
    nav->pushViewController(&middle, false);
    nav->pushViewController(&b, false);
    log.clear();
    quiet.clear();
    // Popping to middle removes only b and returns it in a list.
    EXPECT_EQ(nav->popToViewControllerAnimated(&middle, false), QList<ViewController*>{&b});
    nav->pushViewController(&b, false);
    log.clear();
    quiet.clear();
    // Popped screens come back bottom to top: middle, then b.
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false), (QList<ViewController*>{&middle, &b}));
    EXPECT_EQ(log, (QStringList{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
    EXPECT_TRUE(quiet.isEmpty()) << "a screen in the middle is not shown and hears nothing";
}

TEST_F(Lifecycle, FullScreenDismissalShowsThePresenterAgainFormSheetDoesNot) {
    struct Case {
        fnd::DeviceFamily family;
        int height;
        ViewController::PresentationStyle style;
        bool presenterHears;
    };
    // An iPad form sheet leaves its presenter on screen, so A hears nothing. A full-screen sheet
    // on the iPad, and a form sheet on the phone case with height 480, both cover A.
    const Case cases[] = {
        {fnd::DeviceFamily::iPad, 1024, ViewController::PresentationStyle::FullScreen, true},
        {fnd::DeviceFamily::iPad, 1024, ViewController::PresentationStyle::FormSheet, false},
        {fnd::DeviceFamily::iPhone, 480, ViewController::PresentationStyle::FormSheet, true},
    };
    for (const Case& c : cases) {
        useDevice(c.family, c.height);
        showStack();
        b.setModalPresentationStyle(c.style);
        // A is inside the stack, yet the stack becomes the presenter.
        a.presentViewController(&b, true);
        EXPECT_EQ(b.presentingViewController(), nav.get()) << "the container presents";
        const QStringList presenter =
            c.presenterHears ? QStringList{"A:willDisappear", "A:didDisappear"} : QStringList{};
        EXPECT_EQ(log.filter("A:"), presenter);
        log.clear();
        b.dismissViewControllerAnimated(true);
        const QStringList back =
            c.presenterHears ? QStringList{"A:willAppear", "A:didAppear"} : QStringList{};
        EXPECT_EQ(log.filter("A:"), back);
        EXPECT_EQ(log.filter("B:"), (QStringList{"B:willDisappear", "B:didDisappear"}));
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        // Each case builds a fresh stack and window for its own device.
        window.reset();
        nav.reset();
    }
}

TEST_F(Lifecycle, DismissalFromAnyDepthRemovesTheWholeChainAbove) {
    showStack();
    UiDriver driver(*window);
    auto sheetRoot = std::make_unique<ProbeScreen>(QStringLiteral("C"), log);
    ProbeScreen* c = sheetRoot.get();
    // The new stack owns C. b stays kept and is then presented from C, which gives two modal
    // levels.
    a.presentViewController(std::make_unique<NavigationController>(std::move(sheetRoot)), false);
    c->presentViewController(&b, false);
    ASSERT_EQ(driver.modalStack().size(), 2);
    EXPECT_EQ(driver.topScreen(), &b);

    // Dismissing from C's container closes what it presents (B) and leaves C.
    c->dismissViewControllerAnimated(false);
    EXPECT_EQ(driver.topScreen(), c);
    c->presentViewController(&b, false);
    log.clear();

    // From the root: everything above goes; only the top was on screen to hear it.
    bool completed = false;
    // The test expects the completion to have run by the time this unanimated call returns.
    a.dismissViewControllerAnimated(false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(driver.modalStack().isEmpty());
    EXPECT_EQ(driver.topScreen(), &a);
    // C lay under B and was not on screen, so only B disappears and A appears.
    EXPECT_EQ(log, (QStringList{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
    UiDriver::flushDeletes();
    EXPECT_TRUE(log.contains("C:deleted")) << "the owned stack goes";
    EXPECT_FALSE(log.contains("B:deleted")) << "the kept screen stays its owner's";
}

TEST_F(Lifecycle, PresentAboveAllGoesOnTopOfAnOpenModalAndNeverTwice) {
    showStack();
    UiDriver driver(*window);
    // b stays open as a form-sheet modal, so presentAboveAll has an open modal to go above.
    b.setModalPresentationStyle(ViewController::PresentationStyle::FormSheet);
    a.presentViewController(&b, false);
    QStringList lockLog;
    ProbeScreen lock(QStringLiteral("L"), lockLog);
    // The key identifies the screen to presentAboveAll; a request whose key is already shown is
    // refused.
    lock.setPresentationKey(QStringLiteral("lock"));
    EXPECT_TRUE(window->presentAboveAll(&lock, false));
    EXPECT_EQ(driver.modalStack(), (QList<ViewController*>{&b, &lock}));
    EXPECT_FALSE(window->presentAboveAll(&lock, false));
    auto twin = std::make_unique<ProbeScreen>(QStringLiteral("T"), lockLog);
    twin->setPresentationKey(QStringLiteral("lock"));
    // A different screen with the same key is refused as well.
    EXPECT_FALSE(window->presentAboveAll(std::move(twin), false));
    EXPECT_EQ(driver.modalStack().size(), 2);
    // The refused attempts did not show the lock a second time.
    EXPECT_EQ(lockLog.count("L:willAppear"), 1);

    lock.dismissViewControllerAnimated(false);
    EXPECT_EQ(driver.topScreen(), &b);
    EXPECT_TRUE(window->presentAboveAll(&lock, false)) << "after it closed it can come back";
}

TEST_F(Lifecycle, NavigationBarShowsTitleAndBackButtonTitledByThePreviousScreen) {
    showStack();
    UiDriver driver(*window);
    a.setTitle(QStringLiteral("Documents"));
    b.setTitle(QStringLiteral("Reports"));
    nav->pushViewController(&b, false);
    ui::NavigationBar* bar = nav->navigationBar();
    // The bar follows the top screen: it shows B's title, and the back button carries A's title.
    EXPECT_EQ(bar->titleText(), "Reports");
    EXPECT_EQ(bar->backButtonTitle(), "Documents");

    b.navigationItem().setHidesBackButton(true);
    EXPECT_FALSE(bar->isBackButtonShown());
    b.navigationItem().setHidesBackButton(false);
    auto* custom = new ui::BarButtonItem(QStringLiteral("Close"), ui::BarButtonItem::Style::Bordered);
    int taps = 0;
    custom->onTap = [&](ui::BarButtonItem*) { ++taps; };
    b.navigationItem().setLeftBarButtonItem(custom);
    EXPECT_FALSE(bar->isBackButtonShown()) << "a left item replaces the back button";
    EXPECT_TRUE(driver.tapBarButton(QStringLiteral("Close")));
    EXPECT_EQ(taps, 1);
    // Clearing the left item brings the back button back, and tapping it pops to A.
    b.navigationItem().setLeftBarButtonItem(nullptr);
    EXPECT_TRUE(driver.tapBack());
    EXPECT_EQ(nav->topViewController(), &a);
}

TEST_F(Lifecycle, ToolbarShowsTheTopScreensItems) {
    showStack();
    nav->setToolbarHidden(false);
    auto* add = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Add);
    // The tag identifies this item again after the push and the pop.
    add->setTag(102);
    a.setToolbarItems({new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace), add});
    EXPECT_EQ(nav->toolbar()->items().size(), 2);
    EXPECT_EQ(add->parent(), &a) << "unparented items are adopted by their screen";
    nav->pushViewController(&b, false);
    // B set no toolbar items, so the toolbar is empty while B is on top.
    EXPECT_TRUE(nav->toolbar()->items().isEmpty());
    nav->popViewControllerAnimated(false);
    // Popping back shows A's items again, with the Add item last.
    EXPECT_EQ(nav->toolbar()->items().last()->tag(), 102);
}

class Rotation : public Lifecycle {};

TEST_F(Rotation, AsksTheContainerRuleThenTellsTheScreensAndSwapsTheBounds) {
    struct Case {
        bool rotates;
        int mask;
        bool expected;
    };
    // Rotation needs both the rule's yes and a mask that includes the landscape target; a
    // portrait-only mask refuses even when the rule says yes.
    const Case cases[] = {
        {true, fnd::kOrientationMaskAll, true},
        {false, fnd::kOrientationMaskAll, false},
        {true, fnd::kOrientationMaskPortrait, false},
    };
    for (const Case& c : cases) {
        showStack();
        nav->pushViewController(&b, false);
        log.clear();
        QList<const NavigationController*> asked;
        // The rules are replaced for the whole NavigationController class, and each case's lambdas
        // read that case's values by reference.
        NavigationController::shouldAutorotateRule() = [&](const NavigationController& n) {
            asked.append(&n);
            return c.rotates;
        };
        NavigationController::supportedOrientationsRule() = [&](const NavigationController&) {
            return c.mask;
        };
        EXPECT_EQ(window->rotateTo(fnd::Orientation::LandscapeLeft), c.expected);
        // The rule is asked once, and it is asked of the root stack, not of the screens inside it.
        EXPECT_EQ(asked, QList<const NavigationController*>{nav.get()});
        if (c.expected) {
            // The entries give the target and the previous orientation as ints, plus a rotation
            // duration of 0.3.
            EXPECT_EQ(log, (QStringList{"B:willRotate:4:0.3", "B:didRotate:1"}))
                << "only the screen shown hears it";
            // The portrait 768 × 1024 bounds swap to 1024 × 768.
            EXPECT_EQ(window->size(), QSize(1024, 768));
            EXPECT_EQ(fnd::Device::orientation(), fnd::Orientation::LandscapeLeft);
        } else {
            EXPECT_TRUE(log.isEmpty());
            EXPECT_EQ(window->size(), QSize(768, 1024));
        }
        window.reset();
        nav->popViewControllerAnimated(false);
        nav.reset();
        // Puts the device back in portrait, so the next case starts from there.
        fnd::Device::setOrientation(fnd::Orientation::Portrait);
    }
}

TEST_F(Rotation, WithoutARuleTheTopScreensPortraitOnlyTraitDecides) {
    showStack();
    b.setPortraitOnly(true);
    nav->pushViewController(&b, false);
    // B's portrait-only trait refuses the turn while B is on top; once A is back on top, the turn
    // succeeds.
    EXPECT_FALSE(window->rotate(true));
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(window->rotate(true));
    EXPECT_TRUE(fnd::Device::isLandscape());

    // A screen that accepts only landscape orientations through its own override.
    struct LandscapeOnly : ui::ViewController {
        bool shouldAutorotateToInterfaceOrientation(fnd::Orientation o) override {
            return fnd::Device::isLandscape(o);
        }
    } landscape;
    nav->pushViewController(&landscape, false);
    EXPECT_FALSE(window->rotateTo(fnd::Orientation::Portrait)) << "a screen's own answers count";
    EXPECT_TRUE(window->rotateTo(fnd::Orientation::LandscapeLeft));
    nav->popViewControllerAnimated(false);
}

} // namespace
