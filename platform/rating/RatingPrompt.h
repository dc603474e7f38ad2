#pragma once
#include <QString>

// Asks for a rating now and then. The launch notice only counts; the rate action
// remembers that this version was rated and opens the review page (through `fnd::UrlOpener`).
class RatingPrompt {
  public:
    static void appLaunched();
    static int launchCount();
    static void rateApp();
    static bool hasRatedCurrentVersion();
};
