#pragma once
#include <QString>

#include <functional>

class QObject;

// The user guide this build carries, and the copies the application makes of it: the
// "Getting Started.pdf" a first launch puts in Documents, and the cache's copy the settings
// screen shows. Copies are written on a worker, whole or not at all; the outcome comes back
// on the GUI thread (and not at all once `receiver` has gone).
class UserGuide {
  public:
    using Done = std::function<void(bool ok, const QString& path, const QString& error)>;

    static QString resource(); // ":/guide/Quarrydesk.pdf"
    // Copies the guide to `target`, never over an item already there.
    static void copyTo(const QString& target, QObject* receiver, Done done);
    // The cache's copy of the guide named `name` ("Quarrydesk"), made again whenever it is not
    // the one this build carries (an earlier build's, a broken one).
    static void cachedCopy(const QString& name, QObject* receiver, Done done);
    // Copies started and not yet answered (tests wait for none).
    static int pending();
};
