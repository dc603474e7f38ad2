#include "foundation/MetadataQuery.h"

#include "foundation/FileOps.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

namespace fnd {

namespace {
const QString kGatherTag = QStringLiteral("gather");
}

MetadataQuery::MetadataQuery(QObject* parent) : QObject(parent) {
    setNamePattern(QStringLiteral("*"));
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
    RunLoop::cancel(this);
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

void MetadataQuery::disableUpdates() {
    ++m_disabled;
}

void MetadataQuery::enableUpdates() {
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
    if (!RunLoop::isPending(this, kGatherTag))
        RunLoop::after(
            this, kUpdateDelay, [this] { gather(); }, kGatherTag);
}

void MetadataQuery::gather() {
    if (!m_started)
        return;
    QList<QUrl> found;
    QStringList folders;
    if (FileOps::isDirectory(m_scope)) {
        folders << m_scope;
        FileOps::walk(m_scope, [&](const QFileInfo& info) {
            if (info.isSymLink())
                return true;
            if (info.isDir())
                folders << info.filePath();
            else if (info.isFile() && m_pattern.match(info.fileName()).hasMatch())
                found << QUrl::fromLocalFile(info.filePath());
            return true;
        });
    }
    watchFolders(folders);
    m_results = found;
    const bool first = m_gathering;
    m_gathering = false;
    NotificationCenter::defaultCenter().post(first ? DidFinishGathering : DidUpdate,
                                             QVariant::fromValue<QObject*>(this));
}

void MetadataQuery::watchFolders(const QStringList& folders) {
    const QStringList watched = m_watcher.directories();
    for (const QString& folder : watched)
        if (!folders.contains(folder))
            m_watcher.removePath(folder);
    for (const QString& folder : folders)
        if (!watched.contains(folder))
            m_watcher.addPath(folder);
}

} // namespace fnd
