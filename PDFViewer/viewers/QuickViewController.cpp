/*
 * Adds to the previewer a single tap on its view that hides or shows the toolbar and the
 * navigation bar together, while the toolbar is tinted and shown each time the screen appears;
 * rotation is refused while the orientation setting is on.
 */
#include "viewers/QuickViewController.h"
#include "common/Names.h"
#include "common/ThemePalette.h"

#include "common/Utility.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

void QuickViewController::viewDidLoad() {
    preview::QLPreviewController::viewDidLoad();
    singleTap = new ui::TapGestureRecognizer(1, this);
    singleTap->addToView(view());
    singleTap->onAction = [this](ui::GestureRecognizer*) { ShowHideNavigationBar(); };
    view()->setEnabled(true);
    appDelegate = MTAppDelegate::shared();
}

void QuickViewController::viewWillAppear(bool animated) {
    preview::QLPreviewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) {
        nav->toolbar()->setTintColor(ThemePalette::tint());
        nav->setToolbarHidden(false, false);
    }
}

void QuickViewController::ShowHideNavigationBar() {
    auto* nav = navigationController();
    if (!nav)
        return;
    // One flag drives both bars, so a tap hides or shows them together.
    isNavController = !isNavController;
    nav->setToolbarHidden(isNavController, true);
    nav->setNavigationBarHidden(isNavController, true);
}

bool QuickViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
