/*
 * Keeps a launch count and the last rated app version in the standard settings store, all through
 * static calls.
 */
#include "rating/RatingPrompt.h"

#include "foundation/BuildSettings.h"
#include "foundation/SettingsStore.h"
#include "foundation/UrlOpener.h"

#include <QUrl>

namespace {
const QString kLaunches = QStringLiteral("RatingPromptLaunchCount");
const QString kRatedVersion = QStringLiteral("RatingPromptRatedVersion");
} // namespace

void RatingPrompt::appLaunched() {
    auto& s = fnd::SettingsStore::standard();
    // Adds one to the stored count each time it is called.
    s.setInteger(kLaunches, s.integerForKey(kLaunches) + 1);
}

int RatingPrompt::launchCount() {
    return int(fnd::SettingsStore::standard().integerForKey(kLaunches));
}

void RatingPrompt::rateApp() {
    // The current version is stored before the review page is opened.
    fnd::SettingsStore::standard().setString(kRatedVersion, QString::fromLatin1(fnd::BuildSettings::version));
    fnd::UrlOpener::open(QUrl(QString::fromLatin1(fnd::BuildSettings::storeUrl)));
}

// Only the stored version equal to this build counts, so a new build is unrated again.
bool RatingPrompt::hasRatedCurrentVersion() {
    return fnd::SettingsStore::standard().stringForKey(kRatedVersion) ==
           QLatin1String(fnd::BuildSettings::version);
}
