#include "common/WrongEntryDelay.h"

#include "foundation/Clock.h"
#include "foundation/SettingsStore.h"

#include <QtMath>
#include <algorithm>

namespace {
const QString kWrongEntries = QStringLiteral("PasswordWrongEntries");
const QString kRetryAt = QStringLiteral("PasswordRetryAt");
constexpr double kLongestDelay = 24 * 3600;
} // namespace

double WrongEntryDelay::secondsToWait() {
    const auto& settings = fnd::SettingsStore::standard();
    if (!settings.contains(kRetryAt))
        return 0;
    const double left = double(settings.integerForKey(kRetryAt) - fnd::Clock::msecsSinceEpoch()) / 1000.0;
    // A retry time far in the future means the clock was set back: wait no more than the longest delay.
    return std::clamp(left, 0.0, kLongestDelay);
}

void WrongEntryDelay::recordWrongEntry() {
    auto& settings = fnd::SettingsStore::standard();
    const qint64 wrong = settings.integerForKey(kWrongEntries) + 1;
    settings.setInteger(kWrongEntries, wrong);
    if (wrong >= freeTries) {
        const double delay =
            std::min(kLongestDelay, firstDelay * qPow(2.0, double(std::min<qint64>(wrong - freeTries, 20))));
        settings.setInteger(kRetryAt, fnd::Clock::msecsSinceEpoch() + qint64(delay * 1000));
    }
    settings.synchronize();
}

void WrongEntryDelay::recordRightEntry() {
    auto& settings = fnd::SettingsStore::standard();
    if (!settings.contains(kWrongEntries) && !settings.contains(kRetryAt))
        return;
    settings.remove(kWrongEntries);
    settings.remove(kRetryAt);
    settings.synchronize();
}

QString WrongEntryDelay::waitMessage() {
    const int seconds = int(qCeil(secondsToWait()));
    return QStringLiteral("Too many wrong tries. Try again in %1 seconds.").arg(seconds);
}
