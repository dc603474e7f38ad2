#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <utility>

namespace fnd {

// Heavy local work off the GUI thread: `work` runs on a worker, then `done` gets its result
// on the GUI thread, unless `context` has gone by then (the work is detached, never waited for).
class Background {
  public:
    // Shared between a job and its owner: the owner asks, the work stops at its next check.
    using CancelFlag = std::shared_ptr<std::atomic_bool>;
    static CancelFlag makeCancelFlag() { return std::make_shared<std::atomic_bool>(false); }

    template <class Work, class Done> static void run(QObject* context, Work work, Done done) {
        run(QThreadPool::globalInstance(), context, std::move(work), std::move(done));
    }
    // The same on the threads of `pool` (one thread keeps jobs in the order they came).
    template <class Work, class Done>
    static void run(QThreadPool* pool, QObject* context, Work work, Done done) {
        QPointer<QObject> guard(context);
        pool->start([guard = std::move(guard), work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard = std::move(guard), done = std::move(done), result = std::move(result)]() mutable {
                    if (guard)
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }
};

} // namespace fnd
