/*
 * Writes one file on a detached thread that empties a queue of byte batches filled by append(),
 * calling write() outside the lock. The caller and the thread share State through a shared_ptr, so
 * the thread can still finish and close the descriptor after the writer object is gone. pending
 * counts queued bytes plus the batch being written. wakeWhenRoom() and wakeWhenWritten() set flags
 * that the thread checks after each write and on exit, and it then calls the wake-up without
 * holding the lock. finish() instead blocks until the thread marks itself done.
 */
#include "net/BackgroundFileWriter.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <unistd.h>

namespace net {
namespace {
// Pieces from the network are small; while the disk is busy they are gathered up to this.
constexpr size_t kBatchBytes = 1024 * 1024;
// Written batches are kept for reuse: fresh memory for every batch costs a page fault per page.
constexpr size_t kSpareBatches = 4;
// Once held back, the caller goes on when the backlog is down to this.
constexpr qint64 kResumeBytes = BackgroundFileWriter::kBacklogBytes / 4;

// Retries on EINTR and carries on after short writes; any other error, or a write of zero bytes,
// gives false.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

struct BackgroundFileWriter::State {
    using Batch = std::vector<char>;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> queue;
    std::vector<Batch> spare;
    qint64 pending = 0; // queued plus the batch being written
    bool inputEnded = false;
    bool givenUp = false;
    bool failed = false;
    bool done = false;
    bool wakeOnRoom = false;
    bool wakeOnDone = false;
    std::function<void()> wakeUp;
    int fd = -1;

    // Under the lock.
    void add(const char* data, size_t size) {
        // A new batch starts when the queue is empty or the piece would take the last batch past 1
        // MiB; a piece larger than that gets a batch of its own, reserved to its size.
        if (queue.empty() || queue.back().size() + size > kBatchBytes) {
            Batch batch;
            if (!spare.empty()) {
                batch = std::move(spare.back());
                spare.pop_back();
            }
            batch.reserve(std::max(kBatchBytes, size));
            queue.push_back(std::move(batch));
        }
        // The writer touches no batch that is still queued: the last one may grow.
        queue.back().insert(queue.back().end(), data, data + size);
        pending += qint64(size);
        changed.notify_all();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // Wakes for new work, for the end of input or for being given up; end of input with an
            // empty queue leaves the loop, so every queued batch is written first.
            changed.wait(lock, [this] { return givenUp || inputEnded || !queue.empty(); });
            if (givenUp || queue.empty())
                break;
            Batch batch = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            const bool ok = writeAll(fd, batch.data(), batch.size());
            lock.lock();
            pending -= qint64(batch.size());
            // clear() keeps the capacity, which is what makes a spare batch worth keeping.
            batch.clear();
            if (spare.size() < kSpareBatches)
                spare.push_back(std::move(batch));
            if (!ok) {
                failed = true;
                // After a failure the rest is dropped, and append() refuses more because failed is
                // set.
                queue.clear();
                pending = 0;
                break;
            }
            if (wakeOnRoom && pending <= kResumeBytes) {
                wakeOnRoom = false;
                notify(lock);
            }
        }
        // A close error counts as a failure only while someone may still ask through finish();
        // after the destructor nobody can.
        if (::close(fd) != 0 && !givenUp)
            failed = true;
        fd = -1;
        done = true;
        spare.clear();
        changed.notify_all();
        // Each caller that is waiting hears once that writing has stopped, whether it succeeded or
        // not.
        if (wakeOnRoom || wakeOnDone) {
            wakeOnRoom = wakeOnDone = false;
            notify(lock);
        }
    }

    // Calls the wake-up without holding the lock, which is taken again after.
    void notify(std::unique_lock<std::mutex>& lock) {
        // Copied so setWakeUp() or the destructor can replace or clear the callback while this
        // copy runs unlocked.
        const std::function<void()> call = wakeUp;
        lock.unlock();
        if (call)
            call();
        lock.lock();
    }
};

BackgroundFileWriter::BackgroundFileWriter(int fd) : m_state(std::make_shared<State>()) {
    m_state->fd = fd;
    // The lambda holds its own reference to State, which keeps it alive until run() returns.
    std::thread([state = m_state] { state->run(); }).detach();
}

// Does not wait: a batch already being written is finished, then the thread sees givenUp, skips
// the cleared queue and closes the descriptor; the cleared wake-up means no callback follows
// destruction.
BackgroundFileWriter::~BackgroundFileWriter() {
    const std::lock_guard lock(m_state->mutex);
    m_state->givenUp = true;
    m_state->wakeUp = nullptr;
    m_state->queue.clear();
    m_state->changed.notify_all();
}

void BackgroundFileWriter::setWakeUp(std::function<void()> wakeUp) {
    const std::lock_guard lock(m_state->mutex);
    m_state->wakeUp = std::move(wakeUp);
}

bool BackgroundFileWriter::append(const char* data, qsizetype size) {
    const std::lock_guard lock(m_state->mutex);
    if (m_state->failed || m_state->inputEnded)
        return false;
    if (size > 0)
        m_state->add(data, size_t(size));
    return true;
}

bool BackgroundFileWriter::isBacklogged() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->pending > kBacklogBytes;
}

bool BackgroundFileWriter::wakeWhenRoom() {
    const std::lock_guard lock(m_state->mutex);
    // No wait is needed once writing has ended or the backlog is already at or under a quarter of
    // kBacklogBytes (2 MiB).
    if (m_state->done || m_state->pending <= kResumeBytes)
        return false;
    m_state->wakeOnRoom = true;
    return true;
}

bool BackgroundFileWriter::wakeWhenWritten() {
    const std::lock_guard lock(m_state->mutex);
    m_state->inputEnded = true;
    m_state->changed.notify_all();
    if (m_state->done)
        return false;
    m_state->wakeOnDone = true;
    return true;
}

bool BackgroundFileWriter::finish() {
    std::unique_lock lock(m_state->mutex);
    m_state->inputEnded = true;
    m_state->changed.notify_all();
    // Blocks the calling thread until run() has closed the descriptor.
    m_state->changed.wait(lock, [this] { return m_state->done; });
    return !m_state->failed;
}

} // namespace net
