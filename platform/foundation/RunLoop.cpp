/*
 * Keeps every delayed or repeating call in one process-wide Scheduler, keyed by an increasing id.
 * On the real clock each entry owns a QTimer that calls fire. On a virtual clock no timer is made,
 * and fireDueUpTo runs due entries by due time, then by creation order. Entries with an owner are
 * erased when that owner is destroyed, and fire also drops any entry whose owner has gone.
 */
#include "foundation/RunLoop.h"

#include "foundation/Clock.h"

#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

namespace fnd {
namespace {

struct Entry {
    QPointer<QObject> owner;
    bool hasOwner = false;
    double due = 0;
    double interval = 0;
    bool repeat = false;
    std::function<void()> fn;
    QString tag;
    // Breaks ties between entries due at the same time: the one created first runs first.
    quint64 seq = 0;
    std::unique_ptr<QTimer> timer;

    bool ownerGone() const { return hasOwner && owner.isNull(); }
};

class Scheduler : public QObject {
  public:
    std::map<RunLoop::Id, Entry> entries;
    RunLoop::Id nextId = 1;
    quint64 nextSeq = 1;

    RunLoop::Id add(QObject* owner, double seconds, std::function<void()> fn, const QString& tag,
                    bool repeat) {
        const RunLoop::Id id = nextId++;
        Entry& e = entries[id];
        e.owner = owner;
        e.hasOwner = owner != nullptr;
        // Repeating calls get at least 1 ms, so a zero interval can't make fireDueUpTo loop
        // forever on one time; one-shot calls may be 0.
        e.interval = std::max(seconds, repeat ? 0.001 : 0.0);
        e.due = Clock::monotonic() + e.interval;
        e.repeat = repeat;
        e.fn = std::move(fn);
        e.tag = tag;
        e.seq = nextSeq++;
        if (owner)
            connect(owner, &QObject::destroyed, this, [this, id] { entries.erase(id); });
        if (!Clock::isVirtual()) {
            e.timer = std::make_unique<QTimer>();
            e.timer->setSingleShot(!repeat);
            e.timer->setTimerType(Qt::PreciseTimer);
            // Rounded to whole milliseconds: 0.5 s gives 500 ms and 0.0004 s gives 0 ms.
            e.timer->setInterval(int(e.interval * 1000.0 + 0.5));
            connect(e.timer.get(), &QTimer::timeout, this, [this, id] { fire(id); });
            e.timer->start();
        }
        return id;
    }

    void fire(RunLoop::Id id) {
        auto it = entries.find(id);
        if (it == entries.end())
            return;
        if (it->second.ownerGone()) {
            entries.erase(it);
            return;
        }
        if (it->second.repeat) {
            // The due time advances from the previous due time rather than from now, so
            // virtual-clock runs keep a fixed cadence.
            it->second.due += it->second.interval;
            auto fn = it->second.fn; // the call may cancel itself
            fn();
            return;
        }
        // The entry is erased before the call, so the function can schedule a new call with the
        // same tag without isPending seeing this one.
        auto fn = std::move(it->second.fn);
        // The timer may be the sender of this very call: let it go after the call returns.
        QTimer* timer = it->second.timer.release();
        entries.erase(it);
        if (timer)
            timer->deleteLater();
        fn();
    }
};

Scheduler& scheduler() {
    static Scheduler* s = new Scheduler; // lives for the process
    return *s;
}

} // namespace

RunLoop::Id RunLoop::after(QObject* owner, double seconds, std::function<void()> fn, const QString& tag) {
    return scheduler().add(owner, seconds, std::move(fn), tag, false);
}

RunLoop::Id RunLoop::every(QObject* owner, double seconds, std::function<void()> fn, const QString& tag) {
    return scheduler().add(owner, seconds, std::move(fn), tag, true);
}

void RunLoop::cancel(Id id) {
    scheduler().entries.erase(id);
}

void RunLoop::cancel(QObject* owner) {
    auto& entries = scheduler().entries;
    for (auto it = entries.begin(); it != entries.end();)
        it = (it->second.hasOwner && it->second.owner == owner) ? entries.erase(it) : std::next(it);
}

void RunLoop::cancel(QObject* owner, const QString& tag) {
    auto& entries = scheduler().entries;
    for (auto it = entries.begin(); it != entries.end();)
        it = (it->second.hasOwner && it->second.owner == owner && it->second.tag == tag) ? entries.erase(it)
                                                                                         : std::next(it);
}

bool RunLoop::isPending(QObject* owner, const QString& tag) {
    for (const auto& [id, e] : scheduler().entries)
        if (e.hasOwner && e.owner == owner && e.tag == tag)
            return true;
    return false;
}

int RunLoop::pendingCount() {
    int n = 0;
    for (const auto& [id, e] : scheduler().entries)
        n += e.ownerGone() ? 0 : 1;
    return n;
}

void RunLoop::fireDueUpTo(double monotonic, const std::function<void(double)>& setNow) {
    auto& s = scheduler();
    // The whole map is scanned again after every call, because a call may add or cancel entries.
    for (;;) {
        Id best = 0;
        const Entry* bestEntry = nullptr;
        for (const auto& [id, e] : s.entries) {
            // The 1e-9 slack lets a call that is due exactly at the target time run despite
            // rounding in the due-time sums.
            if (e.due > monotonic + 1e-9)
                continue;
            if (!bestEntry || e.due < bestEntry->due || (e.due == bestEntry->due && e.seq < bestEntry->seq)) {
                best = id;
                bestEntry = &e;
            }
        }
        if (!bestEntry)
            return;
        // The caller's setNow gets each call's due time before the call runs, so the call sees the
        // time it was scheduled for.
        setNow(bestEntry->due);
        s.fire(best);
    }
}

void RunLoop::reset() {
    scheduler().entries.clear();
}

void RunLoop::clockModeChanged() {
    reset();
}

} // namespace fnd
