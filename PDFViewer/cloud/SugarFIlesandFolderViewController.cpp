#include "cloud/SugarFIlesandFolderViewController.h"

#include "cloud/SugarSyncConnector.h"
#include "foundation/FileOps.h"
#include "ui/AlertView.h"

SugarFIlesandFolderViewController::SugarFIlesandFolderViewController(QObject* parent)
    : SugarSyncBrowser(parent) {}

void SugarFIlesandFolderViewController::viewDidLoad() {
    SugarSyncBrowser::viewDidLoad();
    setTitle(SugarSyncCollection.displayName);
}

void SugarFIlesandFolderViewController::startLoading() {
    SugarSyncConnector* service = client();
    if (!service) {
        showItems({});
        return;
    }
    service->listFolder(SugarSyncCollection.contents, this,
                        [this](const QList<SugarSyncItem>& items, const QString&) { showItems(items); });
}

void SugarFIlesandFolderViewController::DownoloadingTheSugarSuyncFile(const QString& folder) {
    SugarSyncConnector* service = client();
    const auto local = destinationIn(folder);
    if (m_downloading || !service)
        return;
    if (!local) {
        (new ui::AlertView(
             QStringLiteral("Download Failed"),
             tr("\u201c%1\u201d cannot be saved under this name.").arg(fileAttributel.displayName), nullptr,
             QStringLiteral("OK"), {}))
            ->show();
        return;
    }
    m_downloading = true;
    showProgress(
        QStringLiteral("Downloading\n%1").arg(fnd::FileOps::lastPathComponent(fileAttributel.displayName)));
    service->getFileData(
        fileAttributel.fileData, *local, this, [this](qint64 got, qint64 total) { setProgress(got, total); },
        [this](const QString& error) {
            // Nothing is written after a failure, and an old file of that name stays as it was.
            m_downloading = false;
            removeProgress();
            if (!error.isEmpty())
                (new ui::AlertView(QStringLiteral("Download Failed"), error, nullptr, QStringLiteral("OK"),
                                   {}))
                    ->show();
        });
}
