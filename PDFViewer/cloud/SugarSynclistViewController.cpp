#include "cloud/SugarSynclistViewController.h"

#include "cloud/SugarSyncConnector.h"
#include "foundation/Keychain.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"

SugarSynclistViewController::SugarSynclistViewController(QObject* parent) : SugarSyncBrowser(parent) {}

void SugarSynclistViewController::viewDidLoad() {
    SugarSyncBrowser::viewDidLoad();
    setTitle(QStringLiteral("SugarSync"));
}

void SugarSynclistViewController::startLoading() {
    const QString user = fnd::SettingsStore::standard().stringForKey(Setting::SugarSyncUserName);
    // The stored password (an earlier installation's plain copy moves into the store on the way).
    fnd::Keychain::get(QString(Secret::SugarSyncPassword), this,
                       [this, user](const fnd::Keychain::Result& stored) {
                           SugarSyncConnector* service = client();
                           if (!service) {
                               showItems({});
                               return;
                           }
                           // Whatever the sign-in answers, the user record and the listing follow: a failure
                           // ends in an empty list.
                           service->signIn(user, stored.value.value_or(QString()), this,
                                           [this](const QString&) { signedIn(); });
                       });
}

void SugarSynclistViewController::signedIn() {
    SugarSyncConnector* service = client();
    if (!service) {
        showItems({});
        return;
    }
    service->getUser(this, [this](const SugarSyncUser& user, const QString&) {
        magicBriefcaseurl = user.magicBriefcase;
        QUrl contents;
        if (magicBriefcaseurl.isValid()) {
            contents = magicBriefcaseurl;
            contents.setPath(contents.path() + QStringLiteral("/contents"));
        }
        SugarSyncConnector* service = client();
        if (!service) {
            showItems({});
            return;
        }
        service->listFolder(contents, this,
                            [this](const QList<SugarSyncItem>& items, const QString&) { showItems(items); });
    });
}

void SugarSynclistViewController::DownoloadingTheSugarSuyncFile(const QString& folder) {
    const auto local = destinationIn(folder);
    if (!local || !appDelegate)
        return;
    DownloadLink link;
    link.strUrl = fileAttributel.fileData.toString();
    link.filePath = *local;
    appDelegate->addDownloadLink(link);
}
