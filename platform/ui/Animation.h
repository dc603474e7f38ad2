#pragma once
#include <QObject>
#include <functional>

namespace ui {

// The one place that times animations. Changes are applied at once; the completion
// runs after the duration on the run loop, or immediately in instant mode (tests) or
// when nothing is animated.
class Animation {
  public:
    static constexpr double kDefaultDuration = 0.3;

    static void setInstant(bool instant);
    static bool isInstant();

    // Runs `changes` now and `completion` when the animation would have ended. The
    // completion dies with `owner`.
    static void run(QObject* owner, double duration, const std::function<void()>& changes,
                    std::function<void()> completion = {});
    static void run(QObject* owner, bool animated, const std::function<void()>& changes,
                    std::function<void()> completion = {}) {
        run(owner, animated ? kDefaultDuration : 0.0, changes, std::move(completion));
    }
};

} // namespace ui
