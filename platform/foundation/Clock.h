#pragma once
#include <QDateTime>

namespace fnd {

// Wall and monotonic time. Tests switch to a virtual clock that only moves
// when advanced; advancing fires the run loop's delayed calls that fall due.
class Clock {
  public:
    static QDateTime now();
    static qint64 msecsSinceEpoch();
    // Seconds on a monotonic scale (virtual seconds in virtual mode).
    static double monotonic();
    // Local time as "hh:mm:ss" with ASCII digits only.
    static QString localTimeText();

    static void useVirtual(const QDateTime& start);
    static void useReal();
    static bool isVirtual();
    // Moves virtual time forward, firing due delayed calls in order.
    static void advance(double seconds);
};

} // namespace fnd
