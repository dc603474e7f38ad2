/*
 * Queues notices and shows them one at a time, with every timer owned by m_clockOwner on the run
 * loop. post() queues a notice and calls showNext() when nothing is on screen and no gap is
 * pending. showNext() creates the view and starts a fade ticker and a life timer. The life timer
 * runs finishCurrent(), which drops the notice and, if more wait, schedules the next one after
 * kGapSeconds. tickFade() derives the opacity from the time since the notice appeared and from its
 * total life.
 */
#include "widgets/ToastCenter.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "widgets/DisplayHost.h"
#include "widgets/ToastView.h"

namespace widgets {
namespace {
const QString kLifeTag = QStringLiteral("toast");
const QString kNextTag = QStringLiteral("next");
const QString kFadeTag = QStringLiteral("fade");
constexpr double kFadeStep = 1.0 / 30.0;
} // namespace

ToastCenter& ToastCenter::shared() {
    static auto* center = new ToastCenter; // lives for the process
    return *center;
}

double ToastCenter::secondsFor(const QString& message) {
    // Example: 20 characters give 1.6 + 0.9 = 2.5 s; 13 characters or fewer get the 2.2 s floor,
    // and 65 or more get the 4.5 s cap.
    return std::clamp(1.6 + 0.045 * double(message.size()), 2.2, 4.5);
}

QStringList ToastCenter::waiting() const {
    QStringList texts;
    for (const Notice& n : m_queue)
        texts << n.text;
    return texts;
}

const ToastView* ToastCenter::toastView() const {
    return m_view.data();
}

void ToastCenter::post(const QString& message, const QImage& image) {
    // A notice with neither text nor image is ignored.
    if (message.isEmpty() && image.isNull())
        return;
    m_queue.push_back({message, image});
    // A notice whose timer was dropped (a reset run loop) counts as gone.
    if (m_current && !fnd::RunLoop::isPending(&m_clockOwner, kLifeTag))
        dropCurrent();
    // While a gap timer is pending, the new notice waits for it rather than cutting the gap short.
    if (!m_current && !fnd::RunLoop::isPending(&m_clockOwner, kNextTag))
        showNext();
}

void ToastCenter::showNext() {
    if (m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_shown << m_current->text;
    m_shownAt = fnd::Clock::monotonic();
    const double life = secondsFor(m_current->text);

    // Without a display window no view is made, but the notice still runs its timers and counts as
    // showing.
    if (QWidget* window = DisplayHost::window()) {
        m_view = new ToastView(window, m_current->text, m_current->image);
        // Starts invisible; the first fade ticks raise it.
        m_view->setOpacity(0);
        m_view->show();
    }
    fnd::RunLoop::every(
        &m_clockOwner, kFadeStep, [this] { tickFade(); }, kFadeTag);
    fnd::RunLoop::after(
        &m_clockOwner, life, [this] { finishCurrent(); }, kLifeTag);
}

void ToastCenter::tickFade() {
    const double age = fnd::Clock::monotonic() - m_shownAt;
    const double left = secondsFor(showing()) - age;
    // Example for a 2.5 s notice: at age 0.1 the fade-in gives 0.5, and at age 2.35, with 0.15
    // left, the fade-out gives 0.5.
    const double opacity = std::min({1.0, age / kFadeInSeconds, left / kFadeOutSeconds});
    if (m_view)
        m_view->setOpacity(opacity);
    // Between the fades the notice stands still: no ticks until the fade-out.
    if (age >= kFadeInSeconds && left > kFadeOutSeconds) {
        fnd::RunLoop::cancel(&m_clockOwner, kFadeTag);
        // The wake-up carries kFadeTag too, so cancelling that tag stops it as well.
        fnd::RunLoop::after(
            &m_clockOwner, left - kFadeOutSeconds,
            [this] {
                fnd::RunLoop::every(
                    &m_clockOwner, kFadeStep, [this] { tickFade(); }, kFadeTag);
            },
            kFadeTag);
    }
}

void ToastCenter::dropCurrent() {
    fnd::RunLoop::cancel(&m_clockOwner);
    delete m_view.data();
    m_current.reset();
}

void ToastCenter::finishCurrent() {
    dropCurrent();
    // The gap is scheduled only when something waits; otherwise a later post() finds nothing
    // pending and shows its notice at once.
    if (!m_queue.empty())
        fnd::RunLoop::after(
            &m_clockOwner, kGapSeconds, [this] { showNext(); }, kNextTag);
}

void ToastCenter::reset() {
    dropCurrent();
    m_queue.clear();
    m_shown.clear();
}

} // namespace widgets
