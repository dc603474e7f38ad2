/*
 * Styles a navigation stack at construction from either an owning or a borrowed root screen. Both
 * constructors end in applyTheme, so the bar is styled before anything is pushed.
 */
#include "common/ThemedNavigationController.h"

#include "common/ThemePalette.h"
#include "foundation/Device.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"

ThemedNavigationController::ThemedNavigationController(std::unique_ptr<ui::ViewController> root, Tint tint,
                                                       QObject* parent)
    : ui::NavigationController(std::move(root), parent) {
    applyTheme(tint);
}

ThemedNavigationController::ThemedNavigationController(ui::ViewController* root, Tint tint, QObject* parent)
    : ui::NavigationController(root, parent) {
    applyTheme(tint);
}

void ThemedNavigationController::applyTheme(Tint tint) {
    navigationBar()->setBackgroundImage(ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
    // With PadOnly the tint is set only on an iPad, while the background image above is set on
    // every device.
    if (tint == Tint::Always || fnd::Device::isPad())
        navigationBar()->setTintColor(ThemePalette::tint());
}
