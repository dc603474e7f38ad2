/*
 * Lists one SugarSync folder and downloads a chosen file into a library folder, building on
 * SugarSyncBrowser. The title and the listing come from SugarSyncCollection. A download uses
 * fileAttributel, runs only while no other download is marked, and reports progress and errors
 * through the browser's helpers.
 */
#include "cloud/SugarFIlesandFolderViewController.h"

#include "cloud/SugarSyncConnector.h"
#include "foundation/FileOps.h"

SugarFIlesandFolderViewController::SugarFIlesandFolderViewController(QObject* parent)
    : SugarSyncBrowser(parent) {}

void SugarFIlesandFolderViewController::viewDidLoad() {
    SugarSyncBrowser::viewDidLoad();
    setTitle(SugarSyncCollection.displayName);
}

void SugarFIlesandFolderViewController::startLoading() {
    SugarSyncConnector* service = client();
    if (!service) {
        // With no connector, an empty list and a message are shown instead of a listing.
        showItems({}, tr("SugarSync is not available."));
        return;
    }
    service->listFolder(
        SugarSyncCollection.contents, this,
        [this](const QList<SugarSyncItem>& items, const QString& error) { showItems(items, error); });
}

void SugarFIlesandFolderViewController::DownoloadingTheSugarSuyncFile(const QString& folder) {
    SugarSyncConnector* service = client();
    const auto local = destinationIn(folder);
    // A request is ignored while another download runs or when there is no connector.
    if (isDownloading() || !service)
        return;
    const QString name = fnd::FileOps::lastPathComponent(fileAttributel.displayName);
    // No destination means the name was refused, and the user is told so.
    if (!local) {
        refuseName(name);
        return;
    }
    setDownloading(true);
    showProgress(QStringLiteral("Downloading\n%1").arg(name));
    // The transfer belongs to this screen: closing the browser stops it and leaves nothing.
    service->getFileData(
        fileAttributel.fileData, *local, this,
        [this](qint64 got, qint64 total) { setProgressOf(got, total); },
        [this, name](const QString& error) {
            // Nothing is written after a failure, and an old file of that name stays as it was.
            setDownloading(false);
            removeProgress();
            if (!error.isEmpty())
                alert(QStringLiteral("Download Failed"), notDownloaded(name, error));
        });
}
