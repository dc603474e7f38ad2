/*
 * Copies the guide held in the resources to a file on disk on a worker, then answers on the GUI
 * thread. start counts the copy in g_pending and runs place off the GUI thread. Its completion
 * sets the file's permissions on success and calls Done only if the receiver still exists. copyTo
 * writes only a new item, while cachedCopy rewrites the cache's copy unless its bytes already
 * match the resource.
 */
#include "common/UserGuide.h"

#include "foundation/Background.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

using fnd::FileOps;

namespace {

// Raised in start and lowered in its completion, so it returns to zero once every copy has
// answered, whether or not its receiver survived.
int g_pending = 0;

struct Outcome {
    bool ok = false;
    QString error;
};

// An open failure returns an empty array and sets *error. A readable but empty file also returns
// empty and leaves *error untouched.
QByteArray read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    return file.readAll();
}

void restrictTo(const QString& path, QFileDevice::Permissions permissions) {
    QFile::setPermissions(path, permissions);
}

// Off the GUI thread: the copy at `target` is the guide, written now when it is not.
Outcome place(const QString& guide, const QString& target, bool replace) {
    Outcome outcome;
    const QByteArray bytes = read(guide, &outcome.error);
    // An empty result fails either way. With no error text the resource opened but held no bytes,
    // so a fixed message is given.
    if (bytes.isEmpty()) {
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("The user guide is missing from this build.");
        return outcome;
    }
    if (replace) {
        QString ignored;
        // The size test comes first, so a file of different length is rejected without being read.
        // An identical copy counts as success and is not rewritten.
        if (QFile(target).size() == bytes.size() && read(target, &ignored) == bytes)
            return {true, {}};
        outcome.ok = FileOps::writeAtomically(target, bytes, &outcome.error);
    } else {
        outcome.ok = FileOps::writeNewAtomically(target, bytes, &outcome.error);
    }
    return outcome;
}

void start(const QString& target, bool replace, QObject* receiver, UserGuide::Done done,
           QFileDevice::Permissions permissions) {
    ++g_pending;
    // The QPointer notices the receiver's deletion, so the callback is skipped rather than run
    // against a destroyed object.
    const QPointer<QObject> guard(receiver);
    // Counted down however it ends, so the receiver is looked at only here.
    fnd::Background::run(
        QCoreApplication::instance(),
        [guide = UserGuide::resource(), target, replace] { return place(guide, target, replace); },
        [guard, target, permissions, done = std::move(done)](const Outcome& outcome) {
            --g_pending;
            // Permissions are applied on every success, including an unchanged cache copy and a
            // receiver that has gone.
            if (outcome.ok)
                restrictTo(target, permissions);
            if (guard)
                done(outcome.ok, target, outcome.error);
        });
}

} // namespace

QString UserGuide::resource() {
    return QStringLiteral(":/guide/Quarrydesk.pdf");
}

void UserGuide::copyTo(const QString& target, QObject* receiver, Done done) {
    // A copy in Documents is the user's file like any other.
    start(target, false, receiver, std::move(done),
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void UserGuide::cachedCopy(const QString& name, QObject* receiver, Done done) {
    const QString path = fnd::Paths::caches() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    start(path, true, receiver, std::move(done), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int UserGuide::pending() {
    return g_pending;
}
