#pragma once
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace fnd {

// Work done on a worker thread whose outcome is handed back on the GUI thread. Nobody waits
// for it: cancelling it, or its owner going away, only drops the outcome, and the work may
// stop early by watching the flag it is given.
class BackgroundTask {
  public:
    using Cancelled = std::atomic_bool;

    BackgroundTask() = default;

    // Runs `work` on `pool` (the shared one when none), then `done` with its result on the GUI
    // thread, unless `owner` has gone or the task was cancelled meanwhile.
    template <class Result>
    static BackgroundTask start(QObject* owner, std::function<Result(const Cancelled&)> work,
                                std::function<void(Result)> done, QThreadPool* pool = nullptr) {
        auto erased = [work = std::move(work), done = std::move(done)](const Cancelled& cancelled) {
            auto result = std::make_shared<Result>(work(cancelled));
            return std::function<void()>([done, result] { done(std::move(*result)); });
        };
        return startErased(owner, std::move(erased), pool);
    }

    // Drops the outcome and tells the work to stop; returns at once.
    void cancel();
    bool isValid() const { return m_state != nullptr; }
    bool operator==(const BackgroundTask& other) const { return m_state == other.m_state; }
    bool isCancelled() const;
    // The work has ended (its outcome delivered, dropped or still on its way).
    bool isWorkDone() const;
    // Blocks until the work has ended, then delivers its outcome (tests, benchmarks).
    void waitForFinished();

    struct State;

  private:
    using Work = std::function<std::function<void()>(const Cancelled&)>;
    static BackgroundTask startErased(QObject* owner, Work work, QThreadPool* pool);

    std::shared_ptr<State> m_state;
};

} // namespace fnd
