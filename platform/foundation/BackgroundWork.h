#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace fnd {

// Runs `work` on a thread of `pool` and hands what it answers to `done` on the GUI thread, on
// a later turn of the run loop. When `receiver` has gone by then, `done` is dropped: the work
// itself runs to its end, so it must leave nothing half made (write beside, move into place).
template <typename Work, typename Done>
void runInBackground(QThreadPool* pool, QObject* receiver, Work work, Done done) {
    const QPointer<QObject> guard(receiver);
    pool->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

template <typename Work, typename Done> void runInBackground(QObject* receiver, Work work, Done done) {
    runInBackground(QThreadPool::globalInstance(), receiver, std::move(work), std::move(done));
}

} // namespace fnd
