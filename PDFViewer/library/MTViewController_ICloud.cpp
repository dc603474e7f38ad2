#include "library/MTViewController.h"

#include "common/Names.h"
#include "foundation/Background.h"
#include "foundation/FileOps.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/MetadataQuery.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

using fnd::FileOps;
using fnd::Paths;

namespace {
QString containerDocuments() {
    return FileOps::appendingPathComponent(Paths::iCloudContainer(), QStringLiteral("Documents"));
}

// What one pass over new container documents did.
struct BackupCopies {
    QStringList handled; // container-relative paths, copied or left to a file already in Backup
    int copied = 0;
};

enum class Copy { Done, NameTaken, Failed };

// Where one pass copies from and to, resolved once: per document only its own path is
// resolved.
struct CopyPlaces {
    QString containerPrefix; // the container's real path with a trailing slash
    QString backup;          // Backup's real path, made when missing
    bool ok = false;

    CopyPlaces(const QString& container, const QString& backupFolder) {
        const QString realContainer = QFileInfo(container).canonicalFilePath();
        if (realContainer.isEmpty() || !QDir().mkpath(backupFolder))
            return;
        containerPrefix = realContainer + QLatin1Char('/');
        backup = QFileInfo(backupFolder).canonicalFilePath();
        ok = !backup.isEmpty();
    }
};

// One document into Backup under its file name, complete before it takes the name; a file
// already there is the user's and is never replaced. Safe on a worker thread.
Copy copyIntoBackup(const QString& source, const CopyPlaces& places) {
    const QFileInfo info(source);
    if (!places.ok || !info.isFile() || info.isSymLink() ||
        !info.canonicalFilePath().startsWith(places.containerPrefix))
        return Copy::Failed;
    const QString name = info.fileName();
    if (!FileOps::isSafeName(name))
        return Copy::Failed;
    const QString target = places.backup + QLatin1Char('/') + name;
    if (FileOps::exists(target))
        return Copy::NameTaken;
    QFile in(source);
    QTemporaryFile out(places.backup + QStringLiteral("/.restore-XXXXXX"));
    if (!in.open(QIODevice::ReadOnly) || !out.open()) {
        fnd::Log::error(QStringLiteral("error%1").arg(in.errorString()));
        return Copy::Failed;
    }
    QString error;
    if (!fnd::FileStream::copy(in, out, &error) || !out.flush()) {
        fnd::Log::error(QStringLiteral("error%1").arg(error.isEmpty() ? out.errorString() : error));
        return Copy::Failed;
    }
    out.close();
    if (!FileOps::moveWithoutReplacing(out.fileName(), target, &error)) {
        fnd::Log::error(QStringLiteral("error%1").arg(error));
        return Copy::Failed;
    }
    out.setAutoRemove(false);
    return Copy::Done;
}

// Copies the documents not handled before, on a worker; remembers them and tells the lists.
void copyNewDocuments(MTViewController& list, const QList<QUrl>& urls, std::function<void()> then) {
    const QString container = containerDocuments();
    const QStringList handledList = fnd::SettingsStore::standard().stringListForKey(Setting::iCloudCopied);
    const QSet<QString> handledBefore(handledList.cbegin(), handledList.cend());
    const QDir root(container);
    QStringList sources;
    for (const QUrl& url : urls)
        if (!handledBefore.contains(root.relativeFilePath(url.toLocalFile())))
            sources << url.toLocalFile();
    if (sources.isEmpty()) {
        then();
        return;
    }
    const QString backup = Paths::backup();
    fnd::Background::run(
        &list,
        [sources, container, backup] {
            BackupCopies result;
            const QDir root(container);
            const CopyPlaces places(container, backup);
            for (const QString& source : sources) {
                const Copy copy = copyIntoBackup(source, places);
                if (copy != Copy::Failed)
                    result.handled << root.relativeFilePath(source);
                if (copy == Copy::Done)
                    ++result.copied;
            }
            return result;
        },
        [then = std::move(then)](const BackupCopies& result) {
            // Each document once: one the user deletes from Backup stays deleted.
            auto& settings = fnd::SettingsStore::standard();
            QStringList handled = settings.stringListForKey(Setting::iCloudCopied);
            handled << result.handled;
            handled.removeDuplicates();
            settings.setStringList(Setting::iCloudCopied, handled);
            settings.synchronize();
            if (result.copied > 0)
                fnd::NotificationCenter::defaultCenter().post(Notice::BackupChanged);
            then();
        });
}
} // namespace

bool MTViewController::isCloudAvailable() const {
    const QString container = Paths::iCloudContainer();
    return !container.isEmpty() && QFileInfo(container).isDir();
}

void MTViewController::startQuery() {
    if (!query) {
        query = new fnd::MetadataQuery(this);
        query->setSearchScope(containerDocuments());
        // Any name holding a dot.
        query->setNamePattern(QStringLiteral("*.*"));
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (const QString& name : {fnd::MetadataQuery::DidFinishGathering, fnd::MetadataQuery::DidUpdate})
            m_queryObservers.push_back(
                center.addObserver(name, [this](const fnd::Notification& n) { updateQueryResult(n); }));
    }
    query->startQuery();
}

void MTViewController::updateQueryResult(const fnd::Notification& notification) {
    if (!query || notification.object.value<QObject*>() != query.data())
        return;
    // Changes wait while the new documents are copied.
    query->disableUpdates();
    QPointer<MTViewController> self(this);
    copyNewDocuments(*this, query->results(), [self] {
        if (!self || !self->query)
            return;
        self->query->enableUpdates();
        // The list that runs the search is never shown: only a loaded view is listed again.
        if (self->isViewLoaded())
            self->getAlltheFilesAndFolderFromDirectory();
    });
}

void MTViewController::openURL(const QUrl& url) {
    copyNewDocuments(*this, {url}, [] {});
}
