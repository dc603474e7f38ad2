/*
 * Tests the shared toast center against the test clock. Toasts must show one at a time in posting
 * order, each lasting secondsFor(text) with kGapSeconds between them, fading in and out. The tests
 * also drain a long queue that takes a late post, check that a toast floats above an activity
 * panel without blocking input, and check recovery after a run-loop reset. The fixture keeps a
 * reference to the shared instance.
 */
#include "Input.h"
#include "SampleScreen.h"
#include "support/DisplayProbe.h"

#include "foundation/RunLoop.h"
#include "widgets/ActivityPanel.h"
#include "widgets/ToastCenter.h"
#include "widgets/ToastView.h"

using widgets::ToastCenter;
using widgets::ToastView;

namespace {

class ToastCenterTest : public WidgetsTest {
  protected:
    // Bound when the fixture is constructed; it is the same object that SetUp and TearDown reset.
    ToastCenter& toasts = ToastCenter::shared();
};

TEST_F(ToastCenterTest, ShowsOneAtATimeInOrder) {
    SampleScreen screen;
    const QStringList posted{QStringLiteral("File Successfully Saved"),
                             QStringLiteral("Please check the password."), QStringLiteral("Done")};
    for (const QString& text : posted)
        toasts.post(text);

    for (int i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(toasts.showing(), posted[i]);
        // waiting() holds only the texts still queued: at i = 0 the last two, at i = 2 none.
        EXPECT_EQ(toasts.waiting(), posted.mid(i + 1));
        EXPECT_EQ(screen.window->findChildren<ToastView*>().size(), 1);
        // Once its own lifetime has passed the toast is gone and the next one is not shown yet;
        // that one appears only after the gap.
        TestClock::advance(ToastCenter::secondsFor(posted[i]));
        EXPECT_FALSE(toasts.isShowing());
        TestClock::advance(ToastCenter::kGapSeconds);
    }
    EXPECT_EQ(DisplayProbe::toastsShown(), posted);
    EXPECT_TRUE(screen.window->findChildren<ToastView*>().isEmpty());
}

TEST_F(ToastCenterTest, EachVanishesByItselfAfterItsTime) {
    SampleScreen screen;
    const QString text = QStringLiteral("File Successfully Saved");
    const double life = ToastCenter::secondsFor(text);
    toasts.post(text);
    const ToastView* view = toasts.toastView();
    ASSERT_NE(view, nullptr);
    // Exactly 0 right after posting and exactly 1 by half its life.
    EXPECT_EQ(view->opacity(), 0) << "it fades in";

    TestClock::advance(life / 2);
    EXPECT_EQ(view->opacity(), 1);
    // This leaves half of the fade-out time, so the opacity must be strictly between 0 and 1.
    TestClock::advance(life / 2 - ToastCenter::kFadeOutSeconds / 2);
    EXPECT_GT(view->opacity(), 0);
    EXPECT_LT(view->opacity(), 1) << "it fades out";
    // Still showing 0.01 s before the end and gone 0.01 s after, which pins removal to the
    // computed lifetime.
    TestClock::advance(ToastCenter::kFadeOutSeconds / 2 - 0.01);
    EXPECT_EQ(toasts.showing(), text);
    TestClock::advance(0.02);
    EXPECT_FALSE(toasts.isShowing());
    EXPECT_EQ(toasts.toastView(), nullptr);
    EXPECT_EQ(fnd::RunLoop::pendingCount(), 0);

    // Longer texts stay longer, within bounds.
    EXPECT_LE(ToastCenter::secondsFor(QStringLiteral("OK")), ToastCenter::secondsFor(text));
    // Even 500 characters must stay within 5 seconds, so the lifetime is capped.
    EXPECT_LE(ToastCenter::secondsFor(QString(500, QLatin1Char('x'))), 5.0);
}

TEST_F(ToastCenterTest, ALongQueueDrains) {
    QStringList posted;
    // No SampleScreen here, so the queue must time and drain its toasts without a window.
    for (int i = 0; i < 60; ++i)
        posted << QStringLiteral("Notice %1").arg(i);
    for (const QString& text : posted)
        toasts.post(text);
    // Posts made while the queue drains join its end.
    fnd::RunLoop::after(nullptr, 30, [this] { toasts.post(QStringLiteral("Late")); });
    posted << QStringLiteral("Late");

    // The total is each text's life plus one gap; stepping 0.5 s at a time to a second past it
    // lets every timer fire in turn.
    double total = 0;
    for (const QString& text : posted)
        total += ToastCenter::secondsFor(text) + ToastCenter::kGapSeconds;
    for (double t = 0; t < total + 1; t += 0.5)
        TestClock::advance(0.5);

    EXPECT_EQ(toasts.shownMessages(), posted);
    EXPECT_FALSE(toasts.isShowing());
    EXPECT_TRUE(toasts.waiting().isEmpty());
    // No pending run-loop entries remain, so every toast and gap timer has ended.
    EXPECT_EQ(fnd::RunLoop::pendingCount(), 0);
}

TEST_F(ToastCenterTest, FloatsAboveABusyScreenWithoutTakingInput) {
    SampleScreen screen;
    widgets::ActivityPanel panel(QStringLiteral("Loading..."));
    toasts.post(QStringLiteral("Please check the password."));
    EXPECT_TRUE(pokeEverything(screen).all()) << "a notice never blocks";

    // The panel is added to the whole window, and the toast view must still be the window's last
    // child.
    panel.addToView(screen.window.get());
    EXPECT_EQ(screen.window->children().last(), toasts.toastView());
    panel.removeFromView();

    // A run loop that was reset under a notice does not leave the center stuck.
    fnd::RunLoop::reset();
    toasts.post(QStringLiteral("Next"));
    EXPECT_EQ(toasts.showing(), QStringLiteral("Next"));
}

TEST_F(ToastCenterTest, LooksRightOnBothDevices) {
    const struct {
        QSize size;
        QString text;
        QString name;
    } cases[] = {
        {{768, 1024}, QStringLiteral("File Successfully Saved"), QStringLiteral("toast-ipad")},
        {{320, 480},
         QStringLiteral("Please check the password. The document stays locked until it is right."),
         QStringLiteral("toast-iphone")},
    };
    for (const auto& c : cases) {
        SampleScreen screen(c.size);
        // Each case resets the center so that its new screen gets a fresh toast.
        toasts.reset();
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(0x51, 0x93, 0xce));
        // Only the first case passes the 32-pixel icon; the second posts with a null image.
        toasts.post(c.text, c.name.endsWith(QLatin1String("ipad")) ? icon : QImage());
        TestClock::advance(1);
        const QImage image = shot(screen.window.get(), c.name);
        // Translated by the toast view's position into the coordinates of the grabbed window
        // image.
        const QRect box = toasts.toastView()->boxRect().translated(toasts.toastView()->pos());
        EXPECT_TRUE(image.rect().contains(box));
        // A point 20 px in from the left, a third of the height above the centre, must be dark.
        EXPECT_LT(qGray(image.pixel(box.left() + 20, box.center().y() - box.height() / 3)), 90);
    }
}

} // namespace
