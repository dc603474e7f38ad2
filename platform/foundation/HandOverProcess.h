#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace fnd {

// Runs a desktop program that takes something over from the application (the file opener,
// the mail program) and tells, on the GUI thread, whether it did by its exit status. A program
// still running after `kGrace` seconds stays in front with the item (a handler that waits for
// its window): that counts as taken, and the program is left to run.
class HandOverProcess {
  public:
    // ok, or why not in words a user can read.
    using Outcome = std::function<void(bool ok, const QString& reason)>;
    static constexpr double kGrace = 10.0;

    // `outcome` is heard once, unless `context` has gone; `ended` runs when the program has
    // exited (or could not start), whatever `context` is. `passedOn` is true for a program that
    // succeeded within the grace time: it gave the item to another program (one already
    // running) that may still be reading what it was given.
    using Ended = std::function<void(bool passedOn)>;
    static void start(const QString& program, const QStringList& arguments, QObject* context, Outcome outcome,
                      Ended ended = {});
};

} // namespace fnd
