/*
 * Keeps one process-wide state that answers either from the system clock or from a virtual clock,
 * which is a start time plus an offset in seconds. Switching modes resets the run loop, and
 * advancing the virtual clock fires the delayed calls that fall due.
 */
#include "foundation/Clock.h"

#include "foundation/RunLoop.h"

#include <QElapsedTimer>
#include <QLocale>

namespace fnd {
namespace {
struct ClockState {
    bool isVirtual = false;
    QDateTime virtualStart;
    double virtualOffset = 0;
    QElapsedTimer elapsed;
    ClockState() { elapsed.start(); }
};
ClockState& state() {
    static ClockState s;
    return s;
}
} // namespace

QDateTime Clock::now() {
    auto& s = state();
    // The offset is rounded to the nearest millisecond: 1.2345 s gives 1234.5 + 0.5, which
    // truncates to 1235 ms.
    if (s.isVirtual)
        return s.virtualStart.addMSecs(qint64(s.virtualOffset * 1000.0 + 0.5));
    return QDateTime::currentDateTime();
}

qint64 Clock::msecsSinceEpoch() {
    return now().toMSecsSinceEpoch();
}

double Clock::monotonic() {
    auto& s = state();
    if (s.isVirtual)
        return s.virtualOffset;
    // The timer starts on the first use of the state, so real seconds count from then.
    return s.elapsed.nsecsElapsed() / 1e9;
}

QString Clock::localTimeText() {
    return QLocale::c().toString(now().time(), QStringLiteral("hh:mm:ss"));
}

void Clock::useVirtual(const QDateTime& start) {
    auto& s = state();
    s.isVirtual = true;
    s.virtualStart = start;
    s.virtualOffset = 0;
    RunLoop::reset();
}

void Clock::useReal() {
    state().isVirtual = false;
    RunLoop::reset();
}

bool Clock::isVirtual() {
    return state().isVirtual;
}

void Clock::advance(double seconds) {
    auto& s = state();
    if (!s.isVirtual)
        return;
    // A negative or zero step counts as zero, so virtual time never goes back.
    const double target = s.virtualOffset + (seconds > 0 ? seconds : 0);
    // Each fired call's due time becomes the offset before it runs, so it sees its own time; the
    // comparison never moves the offset backwards.
    RunLoop::fireDueUpTo(target, [&s](double t) {
        if (t > s.virtualOffset)
            s.virtualOffset = t;
    });
    s.virtualOffset = target;
}

} // namespace fnd
