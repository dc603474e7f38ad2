#include "rating/RatingPrompt.h"

#include "foundation/BuildSettings.h"
#include "foundation/SettingsStore.h"

#include <QDesktopServices>

namespace {
const QString kLaunches = QStringLiteral("RatingPromptLaunchCount");
const QString kRatedVersion = QStringLiteral("RatingPromptRatedVersion");
} // namespace

void RatingPrompt::appLaunched() {
    auto& s = fnd::SettingsStore::standard();
    s.setInteger(kLaunches, s.integerForKey(kLaunches) + 1);
}

int RatingPrompt::launchCount() {
    return int(fnd::SettingsStore::standard().integerForKey(kLaunches));
}

void RatingPrompt::rateApp() {
    fnd::SettingsStore::standard().setString(kRatedVersion, QString::fromLatin1(fnd::BuildSettings::version));
    const QUrl url(QString::fromLatin1(fnd::BuildSettings::storeUrl));
    if (openUrl)
        openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

bool RatingPrompt::hasRatedCurrentVersion() {
    return fnd::SettingsStore::standard().stringForKey(kRatedVersion) ==
           QLatin1String(fnd::BuildSettings::version);
}
