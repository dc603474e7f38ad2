#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QVariantAnimation;

namespace pdf {

// Drives a progress value from 0 to 1 with ease-in-ease-out for page turns.
// In instant mode (its own, or ui::Animation's for tests) the value jumps to 1 at once and `finished` runs
// before start() returns.
class PageTurnAnimator : public QObject {
    Q_OBJECT
  public:
    explicit PageTurnAnimator(QObject* parent = nullptr);

    static void setInstant(bool on);
    static bool isInstant();

    // Replaces any running turn (which completes first, so its finish handler still runs).
    void start(int milliseconds, std::function<void(double)> step, std::function<void()> finished);
    void finishNow();
    bool isRunning() const;

  private:
    QPointer<QVariantAnimation> m_animation;
    std::function<void(double)> m_step;
    std::function<void()> m_finished;
};

} // namespace pdf
