/*
 * Tests the progress alert over a sample screen. The alert must block every input to the window
 * without running a nested event loop. It must mirror its title and clamped progress into
 * DisplayProbe and its bar, and leave when its window goes or when it is destroyed. The last test
 * checks that it renders dark inside the grabbed image.
 */
#include "Input.h"
#include "SampleScreen.h"
#include "support/DisplayProbe.h"

#include "widgets/ProgressAlert.h"
#include "widgets/ProgressAlertView.h"

#include <QMetaObject>

using widgets::ProgressAlert;
using widgets::ProgressAlertView;

namespace {

class ProgressAlertTest : public WidgetsTest {};

TEST_F(ProgressAlertTest, ModalToTheWindowWithoutANestedLoop) {
    SampleScreen screen;
    bool queuedCallRan = false;
    // Queued before show: if show ran the event loop the call would already have run, so the flag
    // reveals whether show returned straight away.
    QMetaObject::invokeMethod(
        qApp, [&] { queuedCallRan = true; }, Qt::QueuedConnection);

    ProgressAlert alert(QStringLiteral("Downloading\nReport.pdf"));
    alert.show();
    EXPECT_FALSE(queuedCallRan) << "show() must return without running the event loop";
    EXPECT_TRUE(alert.isShowing());
    EXPECT_EQ(alert.hostWindow(), screen.window.get());

    ASSERT_TRUE(screen.windowActive);
    // any() being false means every input is blocked, including the bar's Back button outside the
    // view, unlike the activity panel, which leaves Back usable.
    EXPECT_FALSE(pokeEverything(screen).any());

    // Processing events now must run the queued call, so showing the alert did not swallow it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedCallRan);

    alert.hide();
    EXPECT_FALSE(alert.isShowing());
    EXPECT_TRUE(pokeEverything(screen).all());
}

TEST_F(ProgressAlertTest, TitleAndBarAsTheTransferMovesIt) {
    SampleScreen screen;
    EXPECT_FALSE(DisplayProbe::progressAlertShowing());
    // The probe reports -1 while no alert is showing, and a freshly shown alert reports 0.
    EXPECT_EQ(DisplayProbe::progressAlertValue(), -1);

    auto alert = std::make_unique<ProgressAlert>(QStringLiteral("Downloading\nReport.pdf"));
    alert->setBackgroundColor(Qt::transparent);
    alert->setCornerRadius(11);
    alert->setClipsToBounds(true);
    alert->show();
    EXPECT_EQ(DisplayProbe::progressAlertTitle(), QStringLiteral("Downloading\nReport.pdf"));
    EXPECT_EQ(DisplayProbe::progressAlertValue(), 0);

    const struct {
        double given;
        double kept;
    } steps[] = {{0.25, 0.25}, {1.5, 1}, {-2, 0}, {1, 1}};
    for (const auto& s : steps) {
        alert->setProgress(s.given);
        EXPECT_DOUBLE_EQ(DisplayProbe::progressAlertValue(), s.kept);
        EXPECT_DOUBLE_EQ(alert->alertView()->bar()->progress(), s.kept);
    }

    // The next transfer replaces the alert; the old one leaves the screen with it.
    alert = std::make_unique<ProgressAlert>(QStringLiteral("Uploading\nNotes.txt"));
    alert->show();
    EXPECT_EQ(DisplayProbe::progressAlertTitle(), QStringLiteral("Uploading\nNotes.txt"));
    EXPECT_EQ(screen.window->findChildren<ProgressAlertView*>().size(), 1);
    alert.reset();
    EXPECT_FALSE(DisplayProbe::progressAlertShowing());
    EXPECT_TRUE(screen.window->findChildren<ProgressAlertView*>().isEmpty());
}

TEST_F(ProgressAlertTest, OutlivesItsWindowAndWorksWithoutOne) {
    // Declared outside the screen's scope so the alert outlives the window it was shown in.
    ProgressAlert alert(QStringLiteral("Downloading\nA.pdf"));
    {
        SampleScreen screen;
        alert.show();
        ASSERT_TRUE(alert.isShowing());
    }
    EXPECT_FALSE(alert.isShowing()) << "the window took the alert with it";
    // setProgress and hide must still work after the window has gone.
    alert.setProgress(0.5);
    alert.hide();

    // Without any window the alert still keeps its state for the caller.
    alert.show();
    EXPECT_TRUE(alert.isShowing());
    EXPECT_EQ(alert.hostWindow(), nullptr);
    alert.hide();
    EXPECT_FALSE(DisplayProbe::progressAlertShowing());
}

TEST_F(ProgressAlertTest, LooksRightOnBothDevices) {
    const struct {
        QSize size;
        QString title;
        double progress;
        QString name;
    } cases[] = {
        {{768, 1024},
         QStringLiteral("Downloading\nAnnual Report.pdf"),
         0.42,
         QStringLiteral("progress-ipad")},
        {{320, 480},
         QStringLiteral("Uploading \n Holiday Photos From The Summer Of 2025 (complete set).zip"),
         0.8,
         QStringLiteral("progress-iphone")},
    };
    for (const auto& c : cases) {
        SampleScreen screen(c.size);
        ProgressAlert alert(c.title);
        alert.setBackgroundColor(Qt::transparent);
        alert.setCornerRadius(11);
        alert.show();
        alert.setProgress(c.progress);
        const QImage image = shot(screen.window.get(), c.name);
        // boxRect is compared directly with the window image, with no translation.
        const QRectF box = alert.alertView()->boxRect();
        EXPECT_TRUE(QRectF(image.rect()).contains(box)) << c.name.toStdString();
        // A pixel six in from the box's left edge at mid height must be dark.
        EXPECT_LT(qGray(image.pixel((box.topLeft() + QPointF(6, box.height() / 2)).toPoint())), 80);
    }
}

} // namespace
