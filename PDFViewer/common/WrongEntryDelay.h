#pragma once
#include <QString>

// Limits guessing at the password screens (the recovery code has only four digits):
// after 5 wrong entries in a row each further try waits twice as long as the last,
// starting at 30 s. Kept in the settings store, so a restart does not reset it.
class WrongEntryDelay {
  public:
    static constexpr int freeTries = 5;
    static constexpr double firstDelay = 30;

    // Seconds until the next try is allowed; 0 when it is allowed now.
    static double secondsToWait();
    static void recordWrongEntry();
    static void recordRightEntry();
    // "Too many wrong tries. Try again in N seconds."
    static QString waitMessage();
};
