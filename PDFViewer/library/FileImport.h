#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Copies a file handed over by another application into a folder of the library. The copy is
// made on a worker thread under a hidden name and takes its free name only when complete, so
// a failed copy leaves nothing behind; the answer arrives on the GUI thread.
class FileImport {
  public:
    struct Result {
        bool ok = false;
        QString storedAs; // the copy's path when ok
        QString error;    // why it failed, in words a user can read
    };
    // From this size on the copy is worth the busy panel.
    static constexpr qint64 kLargeFile = 4 * 1024 * 1024;

    // Why `source` cannot be imported (not there, not a regular file, unreadable); empty when it can.
    static QString problemWith(const QString& source);
    // Copies `source` into `folder` (made when missing) under the first free form of its name,
    // answered through `done` on the GUI thread while `receiver` lives. A source that cannot be
    // imported is answered at once.
    static void start(const QString& source, const QString& folder, QObject* receiver,
                      std::function<void(const Result&)> done);
    // Removes the unfinished copies a run that ended during a copy left in `folder`.
    static void removeLeftovers(const QString& folder);
};
