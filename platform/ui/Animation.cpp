/*
 * Applies animation changes at once and defers only the completion, through a run-loop timer tied
 * to the owner, unless instant mode is on, the duration is not positive or there is no owner.
 */
#include "ui/Animation.h"

#include "foundation/RunLoop.h"

namespace ui {

namespace {
bool g_instant = false;
}

void Animation::setInstant(bool instant) {
    g_instant = instant;
}
bool Animation::isInstant() {
    return g_instant;
}

void Animation::run(QObject* owner, double duration, const std::function<void()>& changes,
                    std::function<void()> completion) {
    if (changes)
        changes();
    if (!completion)
        return;
    if (g_instant || duration <= 0.0 || !owner) {
        completion();
        return;
    }
    fnd::RunLoop::after(owner, duration, std::move(completion), QStringLiteral("ui.animation"));
}

} // namespace ui
