#pragma once
#include <memory>

namespace ui {
class ViewController;
}

// Presents a screen full screen with a push from the right (0.4 s, ease in and out) in place
// of the presentation's own animation: the window's old picture slides out to the left while
// the new one slides in. Without a shown window, or when animations are instant, it simply
// presents.
class PushTransition {
  public:
    static constexpr int kDurationMs = 400;
    static void present(ui::ViewController& presenter, std::unique_ptr<ui::ViewController> screen);
};
