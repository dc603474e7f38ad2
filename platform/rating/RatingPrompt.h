#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Asks for a rating now and then. The launch notice only counts; the rate action
// remembers that this version was rated and opens the review page.
class RatingPrompt {
  public:
    static void appLaunched();
    static int launchCount();
    static void rateApp();
    static bool hasRatedCurrentVersion();

    // Replaceable for tests.
    static inline std::function<void(const QUrl&)> openUrl;
};
