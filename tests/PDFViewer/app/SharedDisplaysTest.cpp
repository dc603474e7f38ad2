#include "library/MTViewController.h"
#include "support/AppHarness.h"
#include "ui/NavigationController.h"
#include "widgets/ActivityPanel.h"
#include "widgets/ProgressAlert.h"

#include <QWidget>

namespace {

class SharedDisplaysTest : public AppTest {};

// Two owners in turn: the first one's late end leaves the second one's display alone; the
// display goes with its current owner's hold, also when the hold is only dropped.
TEST_F(SharedDisplaysTest, ALateEndNeverHidesAnotherOwnersDisplay) {
    launch();
    QWidget first(delegate->window.get());
    QWidget second(delegate->window.get());
    widgets::ActivityPanel& panel = *delegate->activityIndicator;

    DisplayHold early = delegate->holdActivityIndicator(&first, "Loading");
    {
        DisplayHold late = delegate->holdActivityIndicator(&second, "Saving");
        early.release();
        EXPECT_TRUE(panel.isShowing());
        EXPECT_EQ(panel.hostView(), &second);
        EXPECT_EQ(panel.title(), "Saving");
    }
    EXPECT_FALSE(panel.isShowing()) << "dropping the current hold hides the panel";

    DisplayHold one = delegate->holdProgressView("Downloading\none");
    DisplayHold two = delegate->holdProgressView("Uploading\ntwo");
    EXPECT_EQ(delegate->progressViewOf(one), nullptr) << "a stale owner cannot move another's bar";
    ASSERT_NE(delegate->progressViewOf(two), nullptr);
    one.release();
    ASSERT_NE(delegate->altProgress, nullptr);
    EXPECT_EQ(delegate->altProgress->title(), "Uploading\ntwo");
    two.release();
    EXPECT_EQ(delegate->altProgress, nullptr);
    two.release(); // a second release does nothing
}

// A plain show (showActivityIndicatorAndWithName) takes the panel from any hold.
TEST_F(SharedDisplaysTest, APlainShowIsNotHiddenByAnEarlierHold) {
    launch();
    QWidget view(delegate->window.get());
    DisplayHold hold = delegate->holdActivityIndicator(&view, "Loading");
    delegate->showActivityIndicatorAndWithName(&view, "Copying");
    hold.release();
    EXPECT_TRUE(delegate->activityIndicator->isShowing());
    delegate->hideActivityIndicator();
    EXPECT_FALSE(delegate->activityIndicator->isShowing());
}

} // namespace
