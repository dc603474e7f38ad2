#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace fnd {

// Delayed and repeating calls on the GUI thread. A call dies with its owner and
// can be cancelled by owner, by owner and tag, or by id. after(owner, 0, fn) lets
// the run loop turn once before fn runs.
class RunLoop {
  public:
    using Id = quint64;

    static Id after(QObject* owner, double seconds, std::function<void()> fn, const QString& tag = {});
    static Id every(QObject* owner, double seconds, std::function<void()> fn, const QString& tag = {});
    static void cancel(Id id);
    static void cancel(QObject* owner);
    static void cancel(QObject* owner, const QString& tag);
    static bool isPending(QObject* owner, const QString& tag);
    static int pendingCount();

    // Virtual-clock support (see Clock): fire every call due at or before `monotonic`.
    // Returns the due time of the next pending call after that, or -1.
    static void fireDueUpTo(double monotonic, const std::function<void(double)>& setNow);
    // Drops every pending call (test isolation).
    static void reset();
    // Re-arms real timers after switching clocks.
    static void clockModeChanged();
};

} // namespace fnd
