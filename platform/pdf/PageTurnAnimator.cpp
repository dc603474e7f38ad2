/*
 * Runs one page-turn transition at a time. start stores a step callback, fed eased progress from 0
 * to 1, and a finished callback. It drives them with a QVariantAnimation, or calls them at once
 * when animations are instant or the duration is not positive. finishNow ends every run, whether
 * it completes, is replaced by a new start or is cut short, and delivers step(1.0) and then
 * finished, each at most once.
 */
#include "pdf/PageTurnAnimator.h"

#include "ui/Animation.h"

#include <QVariantAnimation>
#include <utility>

namespace pdf {
namespace {
// Shared by every animator, so setInstant affects all of them.
bool g_instant = false;
} // namespace

PageTurnAnimator::PageTurnAnimator(QObject* parent) : QObject(parent) {}

void PageTurnAnimator::setInstant(bool on) {
    g_instant = on;
}
bool PageTurnAnimator::isInstant() {
    // Tests switch every animation off at one place.
    return g_instant || ui::Animation::isInstant();
}

bool PageTurnAnimator::isRunning() const {
    return m_animation != nullptr;
}

void PageTurnAnimator::finishNow() {
    if (QVariantAnimation* animation = m_animation.data()) {
        // May run inside the animation's own signal: let it go after the emission.
        m_animation = nullptr;
        animation->disconnect(this);
        animation->stop();
        animation->deleteLater();
    }
    // Callbacks are cleared before they run, so one that calls start or finishNow again cannot
    // make them fire twice.
    auto step = std::exchange(m_step, nullptr);
    auto finished = std::exchange(m_finished, nullptr);
    if (step)
        step(1.0);
    if (finished)
        finished();
}

void PageTurnAnimator::start(int milliseconds, std::function<void(double)> step,
                             std::function<void()> finished) {
    // A turn already running is brought to its end first, so its callbacks complete before the new
    // ones are stored.
    finishNow();
    m_step = std::move(step);
    m_finished = std::move(finished);
    if (isInstant() || milliseconds <= 0) {
        finishNow();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The lambdas use this as context and finishNow disconnects them, so no progress arrives after
    // a run ends.
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_step)
            m_step(v.toDouble());
    });
    connect(animation, &QVariantAnimation::finished, this, [this] { finishNow(); });
    m_animation = animation;
    animation->start();
}

} // namespace pdf
