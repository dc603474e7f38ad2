/*
 * The constructor themes the bar once, after the base navigation controller has taken ownership of
 * the root screen; nothing here reapplies the image or tint later.
 */
#include "shell/ThemedNavigationController.h"

#include "foundation/Device.h"
#include "shell/Utility.h"
#include "ui/Image.h"

ThemedNavigationController::ThemedNavigationController(std::unique_ptr<ui::ViewController> root,
                                                       QObject* parent)
    : ui::NavigationController(std::move(root), parent) {
    navigationBar()->setBackgroundImage(ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
    if (fnd::Device::isPad())
        navigationBar()->setTintColor(Utility::getColor(QStringLiteral("5193ce")));
}
