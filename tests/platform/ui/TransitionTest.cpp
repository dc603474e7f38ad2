/*
 * Checks the animated screen changes of the navigation controller and of presented screens by
 * taking pictures of the window partway through. Each test switches animation on, starts a
 * transition, and `midway` pauses the overlay's animation near its middle. The test then grabs the
 * picture and checks for red screen A on one side of the moving edge and blue screen B on the
 * other. Next it advances the test clock so the screens' did-calls arrive, and `drawingEnds` lets
 * the overlay finish in real time. Screen order and log content follow the fixture's `SetUp`,
 * where A is the navigation root.
 */
#include "ProbeScreen.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Animation.h"
#include "ui/NavigationController.h"
#include "ui/TransitionOverlay.h"
#include "ui/Window.h"

#include <QDir>
#include <QTest>
#include <QVariantAnimation>

using ui::NavigationController;
using ui::TransitionOverlay;
using ui::ViewController;

namespace {

// A probe screen filled with one colour, so a picture tells which screen shows where.
class ColourScreen : public ProbeScreen {
  public:
    ColourScreen(const QString& name, QStringList& log, QColor colour)
        : ProbeScreen(name, log), m_colour(colour) {}

  protected:
    void loadView() override {
        auto* view = new QWidget;
        // Without auto-fill the widget paints no background, so the palette colour below would
        // never reach the grabbed picture.
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, m_colour);
        view->setPalette(palette);
        setView(view);
    }

  private:
    QColor m_colour;
};

// These loose bounds accept the plain red or blue fill while rejecting a blend of the two, which
// is what pixels right at the moving edge may show.
bool isRed(QColor c) {
    return c.red() > 150 && c.blue() < 90 && c.green() < 90;
}
bool isBlue(QColor c) {
    return c.blue() > 150 && c.red() < 90 && c.green() < 90;
}

class Transitions : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Screen A is the root, so every test starts with A showing and B not yet loaded.
        nav = std::make_unique<NavigationController>(&a);
        window = std::make_unique<ui::Window>();
        window->setRootViewController(nav.get());
        window->makeKeyAndVisible();
        // This drops the calls logged while A was first shown, so each test's expected log starts
        // with its own actions, as in "B:load" in the first test.
        log.clear();
    }
    void TearDown() override {
        // The window goes first because it holds nav as its root controller. The screens a and b,
        // being members, outlive both.
        window.reset();
        nav.reset();
        UiTest::TearDown();
    }

    // This yields null whenever no transition is being drawn, which is how tests tell an instant
    // change from an animated one.
    TransitionOverlay* overlay() const { return window->findChild<TransitionOverlay*>(); }

    // Holds a transition about halfway, so its picture can be checked however busy the
    // machine is; it runs on by itself once resumed.
    TransitionOverlay* midway() const {
        TransitionOverlay* drawn = overlay();
        // An overlay that has already stopped is treated like no overlay, so callers get null and
        // their ASSERT ends the case.
        if (!drawn || drawn->animation()->state() != QAbstractAnimation::Running)
            return nullptr;
        QVariantAnimation* animation = drawn->animation();
        animation->pause();
        // Steps forward in 5 ms until the eased value reaches 0.45. If it never does, the last
        // step stays at the latest multiple of 5 not past kDurationMs.
        for (int ms = 0; ms <= TransitionOverlay::kDurationMs; ms += 5) {
            animation->setCurrentTime(ms);
            if (animation->currentValue().toDouble() >= 0.45)
                break;
        }
        return drawn;
    }
    // Lets the drawing end by itself in real time (bounded); the screens' own state never
    // waits for it.
    bool drawingEnds() const {
        if (TransitionOverlay* drawn = overlay())
            drawn->animation()->resume();
        // Polls for up to 3000 ms and returns false if the overlay is still there, so a stuck
        // transition fails the test instead of hanging it.
        return QTest::qWaitFor([this] { return overlay() == nullptr; }, 3000);
    }

    // The log must be declared before a and b, since both take a reference to it while they are
    // constructed.
    QStringList log;
    ColourScreen a{QStringLiteral("A"), log, Qt::red};
    ColourScreen b{QStringLiteral("B"), log, Qt::blue};
    std::unique_ptr<NavigationController> nav;
    std::unique_ptr<ui::Window> window;
};

TEST_F(Transitions, InstantModeDrawsNothing) {
    nav->pushViewController(&b, true);
    EXPECT_EQ(overlay(), nullptr);
    nav->popViewControllerAnimated(true);
    nav->presentViewController(&b, true);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(log, (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear",
                                "B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear",
                                "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
}

// Mid-way, the old and the new screen are both drawn, meeting at the moving edge; the
// will-calls came at the start and the did-calls still wait for the clock.
TEST_F(Transitions, PushAndPopSlideBothScreensSideways) {
    // An instant push and pop first loads B, so "B:load" stays out of the animated logs, and they
    // leave A on top again.
    nav->pushViewController(&b, false);
    nav->popViewControllerAnimated(false);
    log.clear();
    ui::Animation::setInstant(false);
    struct Case {
        bool push;
        TransitionOverlay::Kind kind;
        QStringList started;
    };
    // The pop case relies on the push case before it having left B on top.
    const Case cases[] = {
        {true, TransitionOverlay::Kind::PushForward, {"A:willDisappear", "B:willAppear"}},
        {false, TransitionOverlay::Kind::PushBack, {"B:willDisappear", "A:willAppear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push ? "push" : "pop");
        log.clear();
        if (c.push) {
            nav->pushViewController(&b, true);
        } else {
            nav->popViewControllerAnimated(true);
        }
        TransitionOverlay* drawn = midway();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->kind(), c.kind);
        EXPECT_EQ(drawn->parentWidget(), nav->view());
        EXPECT_EQ(log, c.started);

        // Example: in a view 768 wide at t = 0.5, the edge is at 384 for both push and pop. A is
        // sampled at 359 and B at 399, clear of any blended seam.
        const double t = drawn->progress();
        const QImage picture = nav->view()->grab().toImage();
        const int w = picture.width();
        const int edge = int(w * (c.push ? 1.0 - t : t));
        const int y = picture.height() / 2;
        EXPECT_TRUE(isRed(picture.pixelColor(edge - 25, y))) << "A left of the edge at " << edge;
        EXPECT_TRUE(isBlue(picture.pixelColor(edge + 15, y))) << "B right of the edge at " << edge;

        TestClock::advance(ui::Animation::kDefaultDuration);
        // Four entries means the two will-calls plus the two did-calls, even though the overlay
        // may still be drawing.
        EXPECT_EQ(log.size(), 4) << "did-calls follow the clock, not the drawing";
        EXPECT_TRUE(drawingEnds());
        const QImage after = nav->view()->grab().toImage();
        // Once the drawing is gone, the middle shows the screen now on top: B after a push, A
        // after a pop.
        EXPECT_TRUE(c.push ? isBlue(after.pixelColor(w / 2, y)) : isRed(after.pixelColor(w / 2, y)));
    }
}

TEST_F(Transitions, FullScreenModalRisesFromTheBottomAndSinksBack) {
    ui::Animation::setInstant(false);
    // Present runs before dismiss, since dismissing needs B to be on screen already.
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "present" : "dismiss");
        if (present) {
            a.presentViewController(&b, true);
        } else {
            b.dismissViewControllerAnimated(true);
        }
        TransitionOverlay* drawn = midway();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->kind(),
                  present ? TransitionOverlay::Kind::SlideUp : TransitionOverlay::Kind::SlideDown);
        const double t = drawn->progress();
        const QImage picture = window->grab().toImage();
        const int top = window->contentRect().top();
        // The edge is measured within the content area below the status strip. With top 20, height
        // 1024 and t = 0.5, present gives 20 + 502 = 522.
        const int edge = top + int((picture.height() - top) * (present ? 1.0 - t : t));
        const int x = picture.width() / 2;
        EXPECT_TRUE(isRed(picture.pixelColor(x, edge - 25))) << "A above the edge at " << edge;
        EXPECT_TRUE(isBlue(picture.pixelColor(x, edge + 15))) << "B below the edge at " << edge;
        TestClock::advance(ui::Animation::kDefaultDuration);
        EXPECT_TRUE(drawingEnds());
    }
    EXPECT_EQ(log, (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear",
                                "B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
}

TEST_F(Transitions, FormSheetFadesInAndOutOverTheDimmedScreen) {
    // The sheet style is only checked on the pad device, and the test stops if the fixture's
    // device is not a pad.
    ASSERT_TRUE(fnd::Device::isPad());
    b.setModalPresentationStyle(ViewController::PresentationStyle::FormSheet);
    ui::Animation::setInstant(false);
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "present" : "dismiss");
        if (present) {
            a.presentViewController(&b, true);
        } else {
            b.dismissViewControllerAnimated(true);
        }
        TransitionOverlay* drawn = midway();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->kind(),
                  present ? TransitionOverlay::Kind::SheetIn : TransitionOverlay::Kind::SheetOut);
        // Half shown: the sheet's blue mixes with the red beneath.
        const QColor centre = window->grab().toImage().pixelColor(window->contentRect().center());
        // These bounds rule out both a fully red and a fully blue centre, so the sheet is neither
        // absent nor fully opaque at mid-way.
        EXPECT_GT(centre.blue(), 30);
        EXPECT_LT(centre.blue(), 225);
        EXPECT_GT(centre.red(), 15);
        TestClock::advance(ui::Animation::kDefaultDuration);
        EXPECT_TRUE(drawingEnds());
    }
}

// Frames part-way through each kind of transition (build/tests/screenshots), for a look by eye.
TEST_F(Transitions, ScreenshotsMidTransition) {
    const QString dir = QDir::currentPath() + "/screenshots";
    ui::Animation::setInstant(false);
    ProbeScreen list(QStringLiteral("Documents"), log);
    ProbeScreen detail(QStringLiteral("Report.pdf"), log);
    // A separate stack with titled probe screens gives pictures that look like real content. The
    // window is pointed at it only for this test.
    NavigationController stack(&list);
    window->setRootViewController(&stack);
    stack.pushViewController(&detail, true);
    ASSERT_NE(midway(), nullptr);
    EXPECT_TRUE(UiDriver::screenshot(*window, dir + "/transition-push.png"));
    TestClock::advance(ui::Animation::kDefaultDuration);
    ASSERT_TRUE(drawingEnds());
    for (const auto style :
         {ViewController::PresentationStyle::FullScreen, ViewController::PresentationStyle::FormSheet}) {
        const bool sheet = style == ViewController::PresentationStyle::FormSheet;
        b.setModalPresentationStyle(style);
        stack.presentViewController(&b, true);
        ASSERT_NE(midway(), nullptr);
        EXPECT_TRUE(
            UiDriver::screenshot(*window, dir + (sheet ? "/transition-sheet.png" : "/transition-modal.png")));
        TestClock::advance(ui::Animation::kDefaultDuration);
        ASSERT_TRUE(drawingEnds());
        // The instant dismiss leaves the stack on top again, so the next style is presented from
        // the same starting point.
        b.dismissViewControllerAnimated(false);
    }
    // This puts the fixture's controller back as root before the local stack and its screens go
    // out of scope.
    window->setRootViewController(nav.get());
}

} // namespace
