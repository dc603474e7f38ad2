#include "common/WrongEntryDelay.h"

#include "common/StoredSecret.h"
#include "foundation/Clock.h"
#include "foundation/SettingsStore.h"

#include <QtMath>
#include <algorithm>

namespace {
constexpr double kLongestDelay = 24 * 3600;
// The count all secrets shared before each had its own.
const QString kSharedWrongEntries = QStringLiteral("PasswordWrongEntries");
const QString kSharedRetryAt = QStringLiteral("PasswordRetryAt");

QString wrongEntriesKey(const QString& secret) {
    return secret + QStringLiteral("WrongEntries");
}
QString retryAtKey(const QString& secret) {
    return secret + QStringLiteral("RetryAt");
}

// A shared count left by an earlier version becomes the count of every secret.
void takeOverSharedCount() {
    auto& settings = fnd::SettingsStore::standard();
    if (!settings.contains(kSharedWrongEntries) && !settings.contains(kSharedRetryAt))
        return;
    for (const QString& secret :
         {StoredSecret::mainPasscode, StoredSecret::privatePassword, StoredSecret::recoveryCode}) {
        if (settings.contains(kSharedWrongEntries))
            settings.setInteger(wrongEntriesKey(secret), settings.integerForKey(kSharedWrongEntries));
        if (settings.contains(kSharedRetryAt))
            settings.setInteger(retryAtKey(secret), settings.integerForKey(kSharedRetryAt));
    }
    settings.remove(kSharedWrongEntries);
    settings.remove(kSharedRetryAt);
    settings.synchronize();
}
} // namespace

WrongEntryDelay::WrongEntryDelay(const QString& secretKey) : m_key(secretKey) {
    // Four digits are quickly guessed: the recovery code gets fewer tries and longer waits.
    if (secretKey == StoredSecret::recoveryCode) {
        m_freeTries = 3;
        m_firstDelay = 60;
    }
    takeOverSharedCount();
}

double WrongEntryDelay::secondsToWait() const {
    const auto& settings = fnd::SettingsStore::standard();
    if (!settings.contains(retryAtKey(m_key)))
        return 0;
    const double left =
        double(settings.integerForKey(retryAtKey(m_key)) - fnd::Clock::msecsSinceEpoch()) / 1000.0;
    // A retry time far in the future means the clock was set back: wait no more than the longest delay.
    return std::clamp(left, 0.0, kLongestDelay);
}

void WrongEntryDelay::recordWrongEntry() const {
    auto& settings = fnd::SettingsStore::standard();
    const qint64 wrong = settings.integerForKey(wrongEntriesKey(m_key)) + 1;
    settings.setInteger(wrongEntriesKey(m_key), wrong);
    if (wrong >= m_freeTries) {
        const double delay = std::min(
            kLongestDelay, m_firstDelay * qPow(2.0, double(std::min<qint64>(wrong - m_freeTries, 20))));
        settings.setInteger(retryAtKey(m_key), fnd::Clock::msecsSinceEpoch() + qint64(delay * 1000));
    }
    settings.synchronize();
}

void WrongEntryDelay::recordRightEntry() const {
    auto& settings = fnd::SettingsStore::standard();
    if (!settings.contains(wrongEntriesKey(m_key)) && !settings.contains(retryAtKey(m_key)))
        return;
    settings.remove(wrongEntriesKey(m_key));
    settings.remove(retryAtKey(m_key));
    settings.synchronize();
}

QString WrongEntryDelay::waitMessage(double seconds) {
    return QStringLiteral("Too many wrong tries. Try again in %1 seconds.").arg(int(qCeil(seconds)));
}
