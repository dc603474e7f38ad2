#pragma once
// The event loop's health while a bench drives a screen: the longest gap between ticks of a
// 1 ms timer is the longest the window would have stopped answering (no repaint, no input).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace bench {

inline qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The longest stall of the loop and the highest resident memory over the spans between
// start() and stop(); reset() forgets both.
class StallWatch {
  public:
    StallWatch() {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_last);
            m_last = now;
            if (++m_ticks % 20 == 0)
                m_peakRss = std::max(m_peakRss, residentBytes());
        });
    }
    void reset() {
        m_longestNs = 0;
        m_peakRss = 0;
    }
    void start() {
        m_peakRss = std::max(m_peakRss, residentBytes());
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The gap up to now counts: work that ran since the last tick stalled the loop too.
    void stop() {
        if (!m_timer.isActive())
            return;
        m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
    }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    qint64 peakRss() const { return m_peakRss; }

  private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
    qint64 m_peakRss = 0;
    quint64 m_ticks = 0;
};

// Runs the event loop, sleeping between events, until `done` answers true or the time is up;
// false when the time ran out.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer wake; // wakes the loop now and then, so `done` is asked even when nothing happens
    wake.start(10);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Starts `work` from inside the running loop, as a tap would, and watches the loop until
// `done`: the work's own time on the loop counts as a stall, as it would for the user.
// Answers the seconds from the start to `done`, or -1 when it did not finish in time.
inline double drive(StallWatch& watch, const std::function<void()>& work, const std::function<bool()>& done,
                    int timeoutMs = 600000) {
    QElapsedTimer clock;
    bool started = false;
    watch.start();
    QTimer::singleShot(2, [&] {
        clock.start();
        work();
        started = true;
    });
    const bool finished = spinUntil([&] { return started && done(); }, timeoutMs);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    watch.stop();
    return finished ? seconds : -1;
}

} // namespace bench
