/*
 * Tests the progress bar on its own and on a sample screen. It covers clamping of progress,
 * including NaN and both infinities, and the fill width as a share of the track. It also covers
 * the label's visibility and placement, the track and fill shape for each background and corner
 * setting, and pixel checks on a screenshot.
 */
#include "SampleScreen.h"

#include "widgets/ProgressBar.h"

#include <limits>

using widgets::ProgressBar;

namespace {

class ProgressBarTest : public WidgetsTest {};

TEST_F(ProgressBarTest, ProgressStaysBetweenZeroAndOne) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN is kept as 0 and the infinities clamp to the nearer end, so progress() always stays
    // between 0 and 1; kept is what it must report.
    const struct {
        double given;
        double kept;
    } cases[] = {{-0.5, 0},
                 {0, 0},
                 {0.005, 0.005},
                 {0.25, 0.25},
                 {1, 1},
                 {7, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {inf, 1},
                 {-inf, 0}};
    ProgressBar bar;
    bar.resize(240, 25);
    // Starting at 0.5 makes the first case, -0.5, a real change.
    bar.setProgress(0.5);
    for (const auto& c : cases) {
        bar.setProgress(c.given);
        EXPECT_DOUBLE_EQ(bar.progress(), c.kept) << c.given;
        // Fill width is the track width times the kept value: a 240-wide track at 0.25 gives 60.
        EXPECT_DOUBLE_EQ(bar.fillRect().width(), bar.trackRect().width() * c.kept) << c.given;
    }
}

TEST_F(ProgressBarTest, LabelSitsInsideTheBar) {
    auto parent = std::make_unique<QWidget>();
    // Created with a parent so it is shown through that parent; the label exists before any text
    // is set but stays hidden until setText gives it some.
    auto* bar = new ProgressBar(ProgressBar::Default, parent.get());
    bar->resize(250, 22);
    parent->show();
    EXPECT_FALSE(bar->label()->isVisibleTo(bar));

    bar->setText(QStringLiteral("3 of 10"));
    EXPECT_EQ(bar->text(), QStringLiteral("3 of 10"));
    EXPECT_TRUE(bar->label()->isVisibleTo(bar));
    EXPECT_EQ(bar->label()->parentWidget(), bar);
    bar->resize(300, 30);
    // While the label has not been placed by hand, its geometry follows the bar's rect on each
    // resize.
    EXPECT_EQ(bar->label()->geometry(), bar->rect()) << "the label follows the bar";

    // A screen that places the label itself keeps its place.
    bar->setCornerRadius(10);
    bar->setClipsToBounds(true);
    // Once the label is placed explicitly, a later resize leaves it where it is.
    bar->label()->setGeometry(10, 2, 240, 25);
    bar->resize(320, 30);
    EXPECT_EQ(bar->label()->geometry(), QRect(10, 2, 240, 25));
    // Clipped to the bar's rounded shape where the label now sits.
    EXPECT_TRUE(bar->rect().contains(bar->label()->mask().boundingRect().translated(10, 2)));

    // Empty text hides the label again.
    bar->setText({});
    EXPECT_FALSE(bar->label()->isVisibleTo(bar));
}

TEST_F(ProgressBarTest, ShapeFollowsHowTheScreenDressesIt) {
    // A clear bar without text is a slim track across the middle of its frame.
    ProgressBar position(0);
    position.resize(250, 22);
    position.setBackgroundColor(Qt::transparent);
    position.setCornerRadius(2);
    position.setClipsToBounds(true);
    EXPECT_LT(position.trackRect().height(), 22);
    // The frame is 22 tall, so a centre y of 11 means the slim track stays in the vertical middle.
    EXPECT_DOUBLE_EQ(position.trackRect().center().y(), 11);

    // A coloured bar fills its frame; a fill in the bar's own colour would vanish, so it is lightened.
    ProgressBar download(0);
    download.resize(240, 25);
    download.setBackgroundColor(QColor(0x51, 0x93, 0xce));
    download.setCornerRadius(10);
    // With a solid background the track is the whole frame.
    EXPECT_EQ(download.trackRect(), QRectF(download.rect()));
    EXPECT_NE(download.fillColor().rgb(), download.backgroundColor().rgb());
    // An explicit tint replaces the lightened default fill.
    download.setProgressTintColor(QColor(Qt::white));
    EXPECT_EQ(download.fillColor(), QColor(Qt::white));
}

TEST_F(ProgressBarTest, LooksRight) {
    SampleScreen screen({320, 480});
    auto* download = new ProgressBar(0, screen.view);
    download->setGeometry(40, 60, 240, 25);
    download->setBackgroundColor(QColor(0x51, 0x93, 0xce));
    download->setCornerRadius(10);
    download->setClipsToBounds(true);
    download->setProgress(0.5);
    // The label is placed and its font set before setText, the same hand-placed setup as in the
    // label test.
    download->label()->setGeometry(10, 2, 240, 25);
    download->label()->setFont(QFont(download->label()->font().family(), 9));
    download->setText(QStringLiteral("50.00 % of 2.00 MB Finished."));

    auto* position = new ProgressBar(0, screen.view);
    position->setGeometry(35, 110, 250, 22);
    position->setBackgroundColor(Qt::transparent);
    position->setCornerRadius(2);
    position->setClipsToBounds(true);
    position->setProgress(0.3);

    auto* counted = new ProgressBar(0, screen.view);
    counted->setGeometry(35, 150, 250, 20);
    counted->setProgress(0.3);
    counted->setText(QStringLiteral("3 of 10"));
    for (QWidget* w :
         {static_cast<QWidget*>(download), static_cast<QWidget*>(position), static_cast<QWidget*>(counted)})
        w->show();

    const QImage image = shot(screen.window.get(), QStringLiteral("progress-bars-iphone"));
    const QPoint origin = screen.view->pos();
    // Filled part and empty part of the position bar differ.
    EXPECT_NE(image.pixel(origin + QPoint(45, 121)), image.pixel(origin + QPoint(270, 121)));
    EXPECT_EQ(QColor(image.pixel(origin + QPoint(45, 121))).blue(), 0xce);
}

} // namespace
