/*
 * Finds the files under one folder whose names match a wildcard by walking the tree on a worker
 * and handing the result to gathered. Each walk's folders are then watched, and any change in them
 * leads to another walk. A change first waits for kUpdateDelay, so a burst of changes leads to one
 * walk. m_walking and m_walkAgain keep one walk in flight at a time. m_disabled counts nested
 * disableUpdates calls, which hold changes back until they are enabled again. The first finished
 * walk posts DidFinishGathering and later walks post DidUpdate.
 */
#include "foundation/MetadataQuery.h"

#include "foundation/Background.h"
#include "foundation/FileOps.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <QSet>
#include <utility>

namespace fnd {

namespace {
const QString kGatherTag = QStringLiteral("gather");
}

MetadataQuery::MetadataQuery(QObject* parent) : QObject(parent) {
    setNamePattern(QStringLiteral("*"));
    // Every directory change goes through scheduleUpdate, so changes are ignored before startQuery
    // and after stopQuery.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scheduleUpdate(); });
}

void MetadataQuery::setNamePattern(const QString& wildcard) {
    // Anchored at both ends: the whole name must match.
    m_pattern = QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard));
}

void MetadataQuery::startQuery() {
    m_started = true;
    m_gathering = true;
    RunLoop::after(
        this, 0, [this] { gather(); }, kGatherTag);
}

void MetadataQuery::stopQuery() {
    m_started = false;
    m_gathering = false;
    // A walk already on the worker still returns, but gathered drops its result because m_started
    // is now false.
    RunLoop::cancel(this);
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

void MetadataQuery::disableUpdates() {
    ++m_disabled;
}

void MetadataQuery::enableUpdates() {
    // Extra enableUpdates calls never drive the count below zero.
    if (m_disabled > 0)
        --m_disabled;
    if (m_disabled == 0 && m_updateWaiting) {
        m_updateWaiting = false;
        scheduleUpdate();
    }
}

void MetadataQuery::scheduleUpdate() {
    if (!m_started)
        return;
    if (m_disabled > 0) {
        m_updateWaiting = true;
        return;
    }
    // Only one tagged gather is pending at a time, so several changes within 0.5 s lead to one
    // walk, timed from the first change.
    if (!RunLoop::isPending(this, kGatherTag))
        RunLoop::after(
            this, kUpdateDelay, [this] { gather(); }, kGatherTag);
}

void MetadataQuery::gather() {
    if (!m_started)
        return;
    // One walk at a time; a change during it is gathered once it is done.
    if (m_walking) {
        m_walkAgain = true;
        return;
    }
    m_walking = true;
    // The worker gets copies, so later setSearchScope or setNamePattern calls don't touch the walk
    // in flight.
    const QString scope = m_scope;
    const QRegularExpression pattern = m_pattern;
    // The walk reads the whole folder tree: it runs on a worker.
    Background::run(
        this,
        [scope, pattern] {
            Walk walk;
            if (!FileOps::isDirectory(scope))
                return walk;
            walk.folders << scope;
            FileOps::walk(scope, [&](const QFileInfo& info) {
                // Symlinked entries are neither matched nor added to the watched folders.
                if (info.isSymLink())
                    return true;
                if (info.isDir())
                    walk.folders << info.filePath();
                else if (info.isFile() && pattern.match(info.fileName()).hasMatch())
                    walk.found << QUrl::fromLocalFile(info.filePath());
                return true;
            });
            return walk;
        },
        [this](const Walk& walk) { gathered(walk); });
}

void MetadataQuery::gathered(const Walk& walk) {
    m_walking = false;
    if (!m_started)
        return;
    watchFolders(walk.folders);
    m_results = walk.found;
    const bool first = m_gathering;
    m_gathering = false;
    NotificationCenter::defaultCenter().post(first ? DidFinishGathering : DidUpdate,
                                             QVariant::fromValue<QObject*>(this));
    // A change seen during the walk gets one more, delayed walk.
    if (std::exchange(m_walkAgain, false))
        scheduleUpdate();
}

void MetadataQuery::watchFolders(const QStringList& folders) {
    // Only the difference is applied, so folders that are watched already stay watched between
    // walks.
    const QStringList watchedList = m_watcher.directories();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    const QSet<QString> wanted(folders.cbegin(), folders.cend());
    QStringList gone, added;
    for (const QString& folder : watched)
        if (!wanted.contains(folder))
            gone << folder;
    for (const QString& folder : wanted)
        if (!watched.contains(folder))
            added << folder;
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

} // namespace fnd
