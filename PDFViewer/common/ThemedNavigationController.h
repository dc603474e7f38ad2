#pragma once
#include "ui/NavigationController.h"

// A navigation stack in the application's colours, for screens presented modally: the bar
// image everywhere, the tint on iPad only unless the stack asks for it everywhere.
class ThemedNavigationController : public ui::NavigationController {
    Q_OBJECT
  public:
    enum class Tint { PadOnly, Always };
    explicit ThemedNavigationController(std::unique_ptr<ui::ViewController> root, Tint tint = Tint::PadOnly,
                                        QObject* parent = nullptr);
    // A kept screen as the root: the stack does not own it.
    explicit ThemedNavigationController(ui::ViewController* root, Tint tint = Tint::PadOnly,
                                        QObject* parent = nullptr);

  private:
    void applyTheme(Tint tint);
};
