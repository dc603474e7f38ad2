#pragma once
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace fnd {

// Finds files below a folder by a piece of their path, on a worker thread. A new search
// cancels the one still running, whose result is never delivered; results arrive on the
// GUI thread through onFinished.
class FileSearch : public QObject {
    Q_OBJECT
  public:
    struct Query {
        QString root;
        // Matched case-insensitively against the path relative to root; empty finds nothing.
        QString text;
        // Folders (full paths) that are not entered.
        QStringList skippedFolders;
        // Files with one of these extensions (compared exactly) are left out.
        QStringList excludedExtensions;
    };

    explicit FileSearch(QObject* parent = nullptr);
    ~FileSearch() override;

    void start(const Query& query);
    void cancel();
    bool isRunning() const { return m_running; }
    // Blocks until the running search has ended and delivers its result (tests, benchmarks).
    void waitForPending();

    std::function<void(const QStringList& paths)> onFinished;

    // The search itself: full paths of the files (not folders) below root, folders before
    // their contents and entries by name. Symlinked folders are never followed; a symlink to
    // a file counts as that file. Stops early, answering nothing, once `cancelled` is set.
    static QStringList find(const Query& query, const std::atomic_bool* cancelled = nullptr);

  private:
    void deliver(quint64 generation, const QStringList& paths);

    QThreadPool m_pool;
    quint64 m_generation = 0;
    bool m_running = false;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

} // namespace fnd
