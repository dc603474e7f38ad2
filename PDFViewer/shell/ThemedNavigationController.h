#pragma once
#include "ui/NavigationController.h"

// A navigation stack in the application's colours, for screens presented modally: the bar
// image everywhere, the tint on iPad only.
class ThemedNavigationController : public ui::NavigationController {
    Q_OBJECT
  public:
    explicit ThemedNavigationController(std::unique_ptr<ui::ViewController> root, QObject* parent = nullptr);
};
