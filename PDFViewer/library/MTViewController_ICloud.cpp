#include "library/MTViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/MetadataQuery.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

using fnd::FileOps;
using fnd::Paths;

namespace {
QString containerDocuments() {
    return FileOps::appendingPathComponent(Paths::iCloudContainer(), QStringLiteral("Documents"));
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

void MTViewController::updateQueryResult(const fnd::Notification&) {
    if (!query)
        return;
    query->disableUpdates();
    const QList<QUrl> results = query->results();
    for (const QUrl& url : results)
        openURL(url);
    query->enableUpdates();
    // The list that runs the search is never shown: only a loaded view is listed again.
    if (isViewLoaded())
        getAlltheFilesAndFolderFromDirectory();
}

void MTViewController::openURL(const QUrl& url) {
    const QString source = url.toLocalFile();
    const QFileInfo info(source);
    if (!info.isFile() || info.isSymLink() || !FileOps::isInside(containerDocuments(), source))
        return;
    const QString backup = Paths::backup();
    if (!QDir().mkpath(backup))
        return;
    const auto target = FileOps::childPath(backup, info.fileName());
    // A file already in Backup is the user's: it is never replaced.
    if (!target || FileOps::exists(*target))
        return;
    QFile in(source);
    QTemporaryFile out(FileOps::appendingPathComponent(backup, QStringLiteral(".restore-XXXXXX")));
    if (!in.open(QIODevice::ReadOnly) || !out.open()) {
        fnd::Log::error(QStringLiteral("error%1").arg(in.errorString()));
        return;
    }
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            break;
    if (!in.atEnd() || !out.flush()) {
        fnd::Log::error(QStringLiteral("error%1").arg(out.errorString()));
        return;
    }
    out.close();
    QString error;
    if (FileOps::moveWithoutReplacing(out.fileName(), *target, &error))
        out.setAutoRemove(false);
    else
        fnd::Log::error(QStringLiteral("error%1").arg(error));
}
