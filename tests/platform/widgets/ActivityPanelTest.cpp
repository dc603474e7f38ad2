/*
 * Exercises the activity panel on a sample screen. The show and hide helpers bracket each case:
 * show sets the title and centre, starts the spinner and adds the panel to a view, and hide stops
 * and removes it. The tests check input blocking through pokeEverything, spinner frames against
 * the test clock, moving between host views, surviving a deleted host, staying centred across
 * resizes, and screenshot colours. After each removal, DisplayProbe and RunLoop::pendingCount must
 * agree that the panel and its timer are gone.
 */
#include "Input.h"
#include "SampleScreen.h"
#include "support/DisplayProbe.h"

#include "foundation/RunLoop.h"
#include "widgets/ActivityPanel.h"
#include "widgets/ActivityPanelView.h"
#include "widgets/FloatingDisplay.h"

using widgets::ActivityPanel;
using widgets::ActivityPanelView;

namespace {

class ActivityPanelTest : public WidgetsTest {};

// Takes the centre from view->rect() in the view's own coordinates, so a 768 by 1024 view centres
// the panel at (384, 512), the point the centring test checks.
void show(ActivityPanel& panel, QWidget* view, const QString& title) {
    panel.setTitle(title);
    panel.setCenter(QRectF(view->rect()).center());
    panel.startAnimating();
    panel.addToView(view);
}

// Stops the spinner before removing the panel, the reverse of show; the destruction test calls it
// on a panel whose view is already gone.
void hide(ActivityPanel& panel) {
    panel.stopAnimating();
    panel.removeFromView();
}

TEST_F(ActivityPanelTest, BlocksInputToItsViewOnlyWhileShown) {
    SampleScreen screen;
    ActivityPanel panel(QStringLiteral("Loading..."));

    // Shortcut delivery needs an active window; without one the baseline all() would fail for
    // reasons that have nothing to do with the panel.
    ASSERT_TRUE(screen.windowActive);
    // Every input must land before the panel appears, so any later failure comes from the panel
    // and not from the screen setup.
    EXPECT_TRUE(pokeEverything(screen).all());

    show(panel, screen.view, QStringLiteral("Creating Zip"));
    const InputReached during = pokeEverything(screen);
    EXPECT_FALSE(during.openTap);
    EXPECT_FALSE(during.typing);
    EXPECT_FALSE(during.wheel);
    EXPECT_FALSE(during.shortcut);
    EXPECT_TRUE(during.backTap) << "the bar outside the screen's view stays usable";

    // A click that lands on the panel itself goes no further.
    int viewPresses = 0;
    // Counts presses that reach the screen's view without consuming them, because returning false
    // lets each event go on; a count above zero would mean the panel passed the click through.
    struct PressCounter : QObject {
        int* n;
        explicit PressCounter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *n += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter(&viewPresses);
    screen.view->installEventFilter(&counter);
    // panelView() returns a const pointer, and QTest::mouseClick takes a non-const widget.
    QTest::mouseClick(const_cast<ActivityPanelView*>(panel.panelView()), Qt::LeftButton);
    EXPECT_EQ(viewPresses, 0);

    // A floating display (an alert raised over the busy screen) stays on top and usable.
    auto* alertButton = new QPushButton(QStringLiteral("OK"));
    // The button is marked as a floating display before it gets a parent and is shown; the
    // stacking check expects it to be the view's last child, above the panel added earlier.
    widgets::FloatingDisplay::mark(alertButton);
    alertButton->setParent(screen.view);
    alertButton->show();
    int alertTaps = 0;
    QObject::connect(alertButton, &QPushButton::clicked, [&] { ++alertTaps; });
    QTest::mouseClick(alertButton, Qt::LeftButton);
    EXPECT_EQ(alertTaps, 1);
    EXPECT_EQ(screen.view->children().last(), alertButton);

    // After hide every kind of input reaches the screen again, so the panel leaves no blocking
    // state behind.
    hide(panel);
    EXPECT_TRUE(pokeEverything(screen).all());
}

TEST_F(ActivityPanelTest, StartStopAndRemove) {
    SampleScreen screen;
    ActivityPanel panel(QStringLiteral("Loading..."));
    EXPECT_FALSE(panel.isShowing());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());

    show(panel, screen.view, QStringLiteral("Creating Zip"));
    // isShowing, hostView and DisplayProbe are checked together so that all three accounts of the
    // panel's state must agree at each step.
    ASSERT_TRUE(panel.isShowing());
    EXPECT_EQ(panel.hostView(), screen.view);
    EXPECT_TRUE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), QStringLiteral("Creating Zip"));

    // The spinner turns with the clock while started and stands still when stopped.
    const ActivityPanelView* view = panel.panelView();
    const int frame = view->frame();
    // Three frame periods must move the frame by exactly three and wrap at kFrames: if kFrames
    // were 12 and the start frame 10, (10 + 3) % 12 gives 1.
    TestClock::advance(3 * ActivityPanelView::kFrameSeconds);
    EXPECT_EQ(view->frame(), (frame + 3) % ActivityPanelView::kFrames);
    // Hiding the window must pause the spin and showing it must resume it, without any call to
    // startAnimating.
    screen.window->hide();
    EXPECT_FALSE(view->isSpinning()) << "nobody sees it turn";
    screen.window->show();
    EXPECT_TRUE(view->isSpinning());
    panel.stopAnimating();
    EXPECT_FALSE(view->isSpinning());
    // A full second after stopping, the frame is still the one reached before, so nothing keeps
    // advancing it.
    TestClock::advance(1);
    EXPECT_EQ(view->frame(), (frame + 3) % ActivityPanelView::kFrames);
    EXPECT_TRUE(panel.isShowing()) << "stopping alone does not take the panel away";

    // Adding it to another view moves it there.
    auto* other = new QWidget(screen.window.get());
    other->resize(200, 200);
    // addToView on a panel already shown elsewhere moves it, and the old view must be left with no
    // ActivityPanelView child.
    panel.addToView(other);
    EXPECT_EQ(panel.hostView(), other);
    EXPECT_TRUE(screen.view->findChildren<ActivityPanelView*>().isEmpty());

    panel.removeFromView();
    EXPECT_FALSE(panel.isShowing());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_TRUE(other->findChildren<ActivityPanelView*>().isEmpty());
    // No run-loop entries may remain once the panel is removed, so the spinner's timer must be
    // gone too.
    EXPECT_EQ(fnd::RunLoop::pendingCount(), 0);
    panel.removeFromView(); // twice is harmless
}

TEST_F(ActivityPanelTest, SurvivesTheDestructionOfItsView) {
    SampleScreen screen;
    ActivityPanel panel(QStringLiteral("Loading..."));
    auto* doomed = new QWidget(screen.window.get());
    doomed->resize(300, 300);
    show(panel, doomed, QStringLiteral("Loading..."));
    ASSERT_TRUE(panel.isShowing());

    // The host widget is deleted outright instead of calling removeFromView; the panel must still
    // clear its showing state and its host pointer.
    delete doomed;
    EXPECT_FALSE(panel.isShowing());
    EXPECT_EQ(panel.hostView(), nullptr);
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(fnd::RunLoop::pendingCount(), 0) << "the spinner's timer went with the view";
    // The clock advance and the hide that follows both run on a panel with no host and must pass
    // without effect.
    TestClock::advance(1);
    hide(panel);

    // The same panel serves the next screen.
    show(panel, screen.view, QStringLiteral("Saving"));
    EXPECT_TRUE(panel.isShowing());
    EXPECT_FALSE(pokeEverything(screen).openTap);

    // A panel that goes away while shown leaves nothing behind on its view.
    auto second = std::make_unique<ActivityPanel>();
    hide(panel);
    second->addToView(screen.view);
    // Destroying the panel object, with no removeFromView call, must take its view off the screen
    // and let the Open button work again.
    second.reset();
    EXPECT_TRUE(screen.view->findChildren<ActivityPanelView*>().isEmpty());
    EXPECT_TRUE(pokeEverything(screen).openTap);
}

TEST_F(ActivityPanelTest, StaysCentredAndAboveLaterViews) {
    // A bare host with no SampleScreen, so the panel's centre is in the host's own coordinates.
    auto host = std::make_unique<QWidget>();
    host->resize(768, 1024);
    host->show();
    ActivityPanel panel;
    show(panel, host.get(), QStringLiteral("Loading..."));
    const ActivityPanelView* view = panel.panelView();
    // Half of 768 by 1024 is (384, 512).
    EXPECT_EQ(view->boxRect().center(), QPointF(384, 512));

    // Turning the device keeps a centred panel in the middle.
    host->resize(1024, 768);
    // After the resize the panel view fills the host exactly and the box is recentred at (512,
    // 384), half of 1024 by 768.
    EXPECT_EQ(view->geometry(), host->rect());
    EXPECT_EQ(view->boxRect().center(), QPointF(512, 384));

    // A place chosen off the middle is kept.
    panel.setCenter(QPointF(200, 150));
    host->resize(768, 1024);
    EXPECT_EQ(view->boxRect().center(), QPointF(200, 150));

    // A child added and shown after the panel must still sit below it in the children order.
    auto* late = new QWidget(host.get());
    late->show();
    EXPECT_EQ(host->children().last(), view) << "views added later stay under the panel";
}

TEST_F(ActivityPanelTest, LooksRightOnBothDevices) {
    const struct {
        QSize size;
        QString title;
        QString name;
    } cases[] = {
        {{768, 1024}, QStringLiteral("Creating Zip"), QStringLiteral("busy-ipad")},
        {{320, 480}, QStringLiteral("Loading..."), QStringLiteral("busy-iphone")},
        {{320, 480}, QString(), QStringLiteral("busy-iphone-untitled")},
        {{320, 480},
         QStringLiteral("Extracting Holiday Photos From A Very Long Archive Name.rar"),
         QStringLiteral("busy-iphone-long")},
    };
    for (const auto& c : cases) {
        SampleScreen screen(c.size);
        ActivityPanel panel;
        show(panel, screen.view, c.title);
        // A quarter second passes before each grab so the spinner has moved on from its first
        // frame.
        TestClock::advance(0.25);
        const QImage image = shot(screen.window.get(), c.name);
        // boxRect is in the panel view's coordinates; translating it by the screen view's position
        // gives coordinates in the grabbed window image.
        const QRectF box = panel.panelView()->boxRect().translated(screen.view->pos());
        EXPECT_TRUE(QRectF(image.rect()).contains(box)) << c.name.toStdString();
        // The panel is dark, the screen around it stays readable.
        EXPECT_LT(qGray(image.pixel((box.topLeft() + QPointF(8, box.height() / 2)).toPoint())), 80);
        // Samples four pixels in from the bottom-left corner of the screen view, far from the
        // centred box.
        EXPECT_GT(qGray(image.pixel(screen.view->pos() + QPoint(4, screen.view->height() - 4))), 150);
    }
}

} // namespace
