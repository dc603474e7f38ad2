/*
 * Runs work on a pool thread and posts its outcome back through a Mailbox, a child of the owner
 * that lives until the hand-back arrives or the owner goes. The handle, the Mailbox and the worker
 * all share one State, whose mutex guards the mailbox pointer and the workDone flag. A hand-back
 * is posted only while the mailbox is set and the task is not cancelled. Cancelling or deleting
 * the mailbox therefore drops the outcome, because deleting a QObject discards the events still
 * posted to it.
 */
#include "foundation/BackgroundTask.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

namespace fnd {

namespace {

// Lives as a child of the task's owner and receives the outcome there; the owner's end ends
// it, and with it every hand-back still on its way.
class Mailbox : public QObject {
  public:
    Mailbox(QObject* owner, std::shared_ptr<BackgroundTask::State> state)
        : QObject(owner), m_state(std::move(state)) {}
    ~Mailbox() override;

  private:
    std::shared_ptr<BackgroundTask::State> m_state;
};

} // namespace

// Kept alive by whichever of the handle, the Mailbox or the worker lambda lasts longest.
struct BackgroundTask::State {
    std::atomic_bool cancelled{false};
    QMutex mutex;
    QWaitCondition ended;
    bool workDone = false;
    // Guarded by `mutex`; cleared when the mailbox goes.
    QObject* mailbox = nullptr;
    // GUI thread only.
    QPointer<QObject> guard;

    // Clears the pointer only if it still names `box`, so a mailbox that cancel has already taken
    // leaves the pointer as it is.
    void detach(const QObject* box) {
        const QMutexLocker lock(&mutex);
        if (mailbox == box)
            mailbox = nullptr;
    }
};

// Runs when the owner is deleted, or after a hand-back's deleteLater; from then on the worker
// finds no mailbox and posts nothing.
Mailbox::~Mailbox() {
    m_state->detach(this);
}

BackgroundTask BackgroundTask::startErased(QObject* owner, Work work, QThreadPool* pool) {
    BackgroundTask task;
    auto state = std::make_shared<State>();
    task.m_state = state;
    auto* box = new Mailbox(owner, state);
    state->mailbox = box;
    state->guard = box;
    (pool ? pool : QThreadPool::globalInstance())->start([state, work = std::move(work)] {
        std::function<void()> deliver;
        if (!state->cancelled.load())
            deliver = work(state->cancelled);
        // The lock spans both the check and the post, so cancel or the mailbox's end cannot remove
        // the box between them.
        const QMutexLocker lock(&state->mutex);
        if (state->mailbox && deliver && !state->cancelled.load()) {
            QObject* box = state->mailbox;
            QMetaObject::invokeMethod(
                box,
                [state, box, deliver = std::move(deliver)] {
                    // Cleared first, so a cancel during or after deliver finds no mailbox and will
                    // not delete a box that is already scheduled for deleteLater.
                    state->detach(box);
                    box->deleteLater();
                    if (!state->cancelled.load())
                        deliver();
                },
                Qt::QueuedConnection);
        }
        // Set under the same lock that isWorkDone and waitForFinished read; wakeAll releases any
        // waiter.
        state->workDone = true;
        state->ended.wakeAll();
    });
    return task;
}

void BackgroundTask::cancel() {
    if (!m_state)
        return;
    // The flag is raised before the mailbox is taken, so a worker that then locks sees either no
    // mailbox or the flag.
    m_state->cancelled.store(true);
    QObject* box = nullptr;
    {
        const QMutexLocker lock(&m_state->mutex);
        box = m_state->mailbox;
        m_state->mailbox = nullptr;
    }
    // Its pending hand-back goes with it.
    delete box;
}

bool BackgroundTask::isCancelled() const {
    return m_state && m_state->cancelled.load();
}

// A default-constructed handle has no work, so it counts as done.
bool BackgroundTask::isWorkDone() const {
    if (!m_state)
        return true;
    const QMutexLocker lock(&m_state->mutex);
    return m_state->workDone;
}

void BackgroundTask::waitForFinished() {
    if (!m_state)
        return;
    {
        QMutexLocker lock(&m_state->mutex);
        while (!m_state->workDone)
            m_state->ended.wait(&m_state->mutex);
    }
    // `guard` becomes null once the box is gone; otherwise the pending hand-back runs here,
    // synchronously, instead of on a later turn of the run loop.
    if (QObject* box = m_state->guard)
        QCoreApplication::sendPostedEvents(box, QEvent::MetaCall);
}

} // namespace fnd
