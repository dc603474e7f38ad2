/*
 * Sets up and tears down every screen test. Before each test, animations become instant, the
 * orientation is portrait and both navigation rotation rules are cleared. After it, visible alerts
 * and sheets are dismissed, deferred deletes are flushed, and the rules and orientation are reset
 * before the base teardown.
 */
#include "support/UiTest.h"

#include "support/UiDriver.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/NavigationController.h"

void UiTest::SetUp() {
    PagewickTest::SetUp();
    ui::Animation::setInstant(true);
    fnd::Device::setOrientation(fnd::Orientation::Portrait);
    ui::NavigationController::shouldAutorotateRule() = nullptr;
    ui::NavigationController::supportedOrientationsRule() = nullptr;
}

void UiTest::TearDown() {
    ui::AlertView::dismissAll();
    for (ui::ActionSheet* sheet : ui::ActionSheet::visibleSheets())
        sheet->dismissWithClickedButtonIndexAnimated(-1, false);
    UiDriver::flushDeletes();
    ui::NavigationController::shouldAutorotateRule() = nullptr;
    ui::NavigationController::supportedOrientationsRule() = nullptr;
    fnd::Device::setOrientation(fnd::Orientation::Portrait);
    PagewickTest::TearDown();
}
