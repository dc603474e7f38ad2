#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Copies a file handed over by another application into a folder of the library. The copy is
// made under a hidden name and takes its free name only when complete, so a failed copy leaves
// nothing behind. A large file is copied on a worker thread; the answer always arrives on the
// GUI thread.
class FileImport {
  public:
    struct Result {
        bool ok = false;
        QString storedAs; // the copy's path when ok
        QString error;    // why it failed, in words a user can read
    };
    // From this size on the copy leaves the GUI thread.
    static constexpr qint64 kLargeFile = 4 * 1024 * 1024;

    // Why `source` cannot be imported (not there, not a regular file, unreadable); empty when it can.
    static QString problemWith(const QString& source);
    // Copies `source` into `folder` (made when missing) under the first free form of its name.
    static Result copyInto(const QString& source, const QString& folder);
    // The same, answered through `done` on the GUI thread, in the context of `receiver`: at once
    // for a small file, after a worker thread's copy for a large one. Answers whether the copy
    // runs in the background.
    static bool start(const QString& source, const QString& folder, QObject* receiver,
                      std::function<void(const Result&)> done);
};
