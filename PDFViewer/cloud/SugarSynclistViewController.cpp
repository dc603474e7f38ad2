/*
 * Signs in to SugarSync with the stored user name and password, fetches the user record, then
 * lists the contents of the magic briefcase. Each step starts from the previous step's callback.
 * Any failure, including a missing connector, ends in showItems with an empty list and the reason.
 * A file downloaded from this root is handed to the app delegate's download queue, not fetched
 * here.
 */
#include "cloud/SugarSynclistViewController.h"

#include "cloud/SugarSyncConnector.h"
#include "foundation/FileOps.h"
#include "foundation/Keychain.h"
#include "foundation/SettingsStore.h"
#include "shell/MTAppDelegate.h"

SugarSynclistViewController::SugarSynclistViewController(QObject* parent) : SugarSyncBrowser(parent) {}

void SugarSynclistViewController::viewDidLoad() {
    SugarSyncBrowser::viewDidLoad();
    setTitle(QStringLiteral("SugarSync"));
}

void SugarSynclistViewController::startLoading() {
    // The user name is read first so the keychain callback can carry it.
    const QString user = fnd::SettingsStore::standard().stringForKey(Setting::SugarSyncUserName);
    // The stored password (an earlier installation's plain copy moves into the store on the way).
    fnd::Keychain::get(
        QString(Secret::SugarSyncPassword), this, [this, user](const fnd::Keychain::Result& stored) {
            SugarSyncConnector* service = client();
            if (!service) {
                showItems({}, tr("SugarSync is not available."));
                return;
            }
            // Only a failed read that also returned no value stops here. A failed read that still
            // gave a value goes on to sign in with it.
            if (!stored.ok() && !stored.value) {
                showItems({}, stored.error);
                return;
            }
            // Each step that fails says why in place of the briefcase.
            service->signIn(user, stored.value.value_or(QString()), this, [this](const CloudResult& result) {
                if (result.ok())
                    signedIn();
                else
                    showItems({}, result.message);
            });
        });
}

void SugarSynclistViewController::signedIn() {
    SugarSyncConnector* service = client();
    if (!service) {
        showItems({}, tr("SugarSync is not available."));
        return;
    }
    service->getUser(this, [this](const SugarSyncUser& user, const QString& error) {
        SugarSyncConnector* service = client();
        if (!error.isEmpty() || !service) {
            showItems({}, error.isEmpty() ? tr("SugarSync is not available.") : error);
            return;
        }
        // Stored for uploadParent; until this point the URL is invalid, so knowsUploadTarget is
        // false and Select stays idle.
        magicBriefcaseurl = user.magicBriefcase;
        QUrl contents;
        // Example: a briefcase path of /folder/abc becomes /folder/abc/contents. An invalid
        // briefcase leaves `contents` empty, and it is still passed to listFolder.
        if (magicBriefcaseurl.isValid()) {
            contents = magicBriefcaseurl;
            contents.setPath(contents.path() + QStringLiteral("/contents"));
        }
        service->listFolder(contents, this, [this](const QList<SugarSyncItem>& items, const QString& error) {
            showItems(items, error);
        });
    });
}

void SugarSynclistViewController::DownoloadingTheSugarSuyncFile(const QString& folder) {
    // `folder` is the local folder picked for the download; nullopt refuses the file's name.
    const auto local = destinationIn(folder);
    if (!local) {
        refuseName(fnd::FileOps::lastPathComponent(fileAttributel.displayName));
        return;
    }
    // With no app delegate nothing is queued and nothing is shown.
    if (!appDelegate)
        return;
    DownloadLink link;
    // The file's data URL, as text, is the source; the checked local path is the target.
    link.strUrl = fileAttributel.fileData.toString();
    link.filePath = *local;
    appDelegate->addDownloadLink(link);
}
