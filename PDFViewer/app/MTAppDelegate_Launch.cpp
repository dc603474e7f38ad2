#include "shell/MTAppDelegate.h"

#include "app/AppScreens.h"
#include "cloud/BoxSession.h"
#include "cloud/SugarSyncConnector.h"
#include "common/Names.h"
#include "common/StoredSecret.h"
#include "common/ThemePalette.h"
#include "common/ThemedNavigationController.h"
#include "common/UserGuide.h"
#include "common/Utility.h"
#include "foundation/BuildSettings.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/MetadataQuery.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/FileImport.h"
#include "library/MTViewController.h"
#include "mail/MailStaging.h"
#include "pdf/PdfViewDocument.h"
#include "rating/RatingPrompt.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "widgets/ActivityPanel.h"
#include "widgets/DisplayHost.h"
#include "widgets/ProgressAlert.h"
#include "widgets/ProgressBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

// The launch, the lifecycle, the lock and the theme of the state object: the members that
// make and show the application's screens.

using fnd::Paths;
using fnd::SettingsStore;

namespace {
MTAppDelegate* g_shared = nullptr;

const QString kSugarSyncUserAgent = QStringLiteral("Jakarta Commons-HttpClient/3.1");
} // namespace

MTAppDelegate::MTAppDelegate() {
    g_shared = this;
    TransferScreens::setBuiltIn(std::make_unique<AppScreens>());
    const QString key = QString::fromUtf8(fnd::BuildSettings::dropboxAppKey);
    if (!key.isEmpty())
        urlSchemes << QStringLiteral("db-") + key;
}

MTAppDelegate::~MTAppDelegate() {
    if (DropboxSession::networkRequestDelegate() == this)
        DropboxSession::setNetworkRequestDelegate(nullptr);
    if (auto* session = DropboxSession::sharedSession(); session && session->delegate() == this)
        session->setDelegate(nullptr);
    // Screens go before the window that shows them.
    navController.reset();
    viewController.reset();
    iCloudCheckList.reset();
    activityIndicator.reset();
    altProgress.reset();
    progressBarDownloadPDF.reset();
    window.reset();
    if (g_shared == this)
        g_shared = nullptr;
}

MTAppDelegate* MTAppDelegate::shared() {
    return g_shared;
}

bool MTAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const QVariantMap&) {
    // In this order: each stage uses only what the ones before it made.
    restoreState();
    makeWindow();
    startICloudCheck();
    makeSharedDisplays();
    firstOrLaterLaunch();
    showRootList();
    guardAndConnect();
    return true;
}

// The recent list, the SugarSync client, the device flags and the recording type.
void MTAppDelegate::restoreState() {
    auto& settings = SettingsStore::standard();
    arrRecentFile = settings.stringListForKey(Setting::RecentArray);
    sugarSyncClient = std::make_unique<SugarSyncConnector>(
        QString::fromUtf8(fnd::BuildSettings::sugarSyncAppId),
        QString::fromUtf8(fnd::BuildSettings::sugarSyncAccessKey),
        QString::fromUtf8(fnd::BuildSettings::sugarSyncPrivateKey), kSugarSyncUserAgent);
    idleTimerDisabled = true;
    receivesRemoteControlEvents = true;
    settings.setString(Setting::AudioFileType, QStringLiteral("caf"));
}

// The hidden list for the iCloud check, the window and the private folder.
void MTAppDelegate::makeWindow() {
    iCloudCheckList = std::make_unique<MTViewController>();
    window = std::make_unique<ui::Window>();
    widgets::DisplayHost::setWindow(window.get());
    createPrivateFolder();
    // What an earlier run left: attachments the mail program never took, a hand-over copy it
    // ended in the middle of, and the empty hand-over folder of older versions.
    mail::MailStaging::removeLeftovers();
    FileImport::removeLeftovers(Paths::importedDocs());
    QDir().rmdir(Paths::inbox());
}

// The first iCloud search (or the network alert), once per home.
void MTAppDelegate::startICloudCheck() {
    auto& settings = SettingsStore::standard();
    // The keys are written once the search has really run; a home whose key was set before
    // the search existed still gets its first one.
    if (iCloudCheckList->isCloudAvailable()) {
        if (connectedToNetwork()) {
            if (!settings.boolForKey(Setting::HasLaunchedOnce) ||
                !settings.boolForKey(Setting::iCloudQueryRan)) {
                m_iCloudGathered = fnd::NotificationCenter::defaultCenter().addObserver(
                    fnd::MetadataQuery::DidFinishGathering, [this](const fnd::Notification&) {
                        auto& store = SettingsStore::standard();
                        store.setBool(Setting::HasLaunchedOnce, true);
                        store.setBool(Setting::iCloudQueryRan, true);
                        store.synchronize();
                        m_iCloudGathered.reset();
                    });
                iCloudCheckList->startQuery();
            }
        } else {
            (new ui::AlertView(fnd::Localized::string(QStringLiteral("network_alert_title")),
                               fnd::Localized::string(QStringLiteral("network_alert_message")), this,
                               QStringLiteral("Ok"), {}))
                ->show();
        }
    }
}

// The root list and the shared displays (progress bar, busy panel).
void MTAppDelegate::makeSharedDisplays() {
    viewController = std::make_unique<MTViewController>();
    arrSelectedFiles.clear();
    intIndexToDownload = 0;
    progressBarDownloadPDF = std::make_unique<widgets::ProgressBar>(0);
    progressBarDownloadPDF->setBackgroundColor(ThemePalette::tint());
    progressBarDownloadPDF->setProgress(0.005);
    progressBarDownloadPDF->setClipsToBounds(true);
    progressBarDownloadPDF->setCornerRadius(10);
    lbProgress = progressBarDownloadPDF->label();
    lbProgress->setGeometry(10, 2, 240, 25);
    lbProgress->setStyleSheet(ThemePalette::progressLabelStyleSheet());
    lbProgress->setFont(ui::Font::system(9));
    lbProgress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    activityIndicator = std::make_unique<widgets::ActivityPanel>(QStringLiteral("Loading..."));
    arrPDFimage.clear();
}

// The first launch's user guide and flags, or a later launch's tidy-up.
void MTAppDelegate::firstOrLaterLaunch() {
    auto& settings = SettingsStore::standard();
    if (!settings.boolForKey(Setting::GettingStarted)) {
        // Written on a worker; the library shows it once it is there. A failure is only logged.
        UserGuide::copyTo(Paths::documents() + QStringLiteral("/Getting Started.pdf"), this,
                          [this](bool ok, const QString&, const QString& error) {
                              if (!ok)
                                  fnd::Log::error(
                                      QStringLiteral("The user guide was not copied: %1").arg(error));
                              else if (viewController && viewController->isViewLoaded())
                                  viewController->getAlltheFilesAndFolderFromDirectory();
                          });
        settings.setBool(Setting::GettingStarted, true);
        settings.setBool(Setting::appSuccess, true);
        settings.setBool(Setting::AUDIO, true);
        settings.synchronize();
    } else {
        const QString iCloud = Paths::documents() + QStringLiteral("/iCloud");
        if (fnd::FileOps::isDirectory(iCloud))
            fnd::FileOps::moveWithoutReplacing(iCloud, Paths::backup());
    }
}

// Slide-show defaults, the navigation stack, the status bar and the theme; the window shows.
void MTAppDelegate::showRootList() {
    auto& settings = SettingsStore::standard();
    Utility::setTheUpdatedUsersValue();
    navController = std::make_unique<ui::NavigationController>(viewController.get());
    installRotationRule();
    window->setRootViewController(navController.get());
    window->setStatusBarHidden(!settings.boolForKey(Setting::StatusBar));
    applyTheme();
    window->makeKeyAndVisible();
}

// The lock, the recovery pair, the rating notice, Dropbox and Box. Nothing before this stage
// talks to the credential store, and nothing here waits on it.
void MTAppDelegate::guardAndConnect() {
    auto& settings = SettingsStore::standard();
    arrCopyPathWithName.clear();
    arrDownloadLink.clear();
    // The recovery pair, where something is guarded (an earlier version set a secret).
    if (StoredSecret::isSet(StoredSecret::mainPasscode) || StoredSecret::isSet(StoredSecret::privatePassword))
        StoredSecret::ensureRecoveryPair(this);
    checkPasscodeLock();
    // A passcode kept from before the markers locks as soon as the store tells of it.
    if (!StoredSecret::isSet(StoredSecret::mainPasscode))
        StoredSecret::refreshMarker(StoredSecret::mainPasscode, this, [this](bool isSet) {
            if (isSet)
                openPassCodeWindow();
        });
    StoredSecret::refreshMarker(StoredSecret::privatePassword, this, [](bool) {});
    if (settings.boolForKey(Setting::appSuccess))
        RatingPrompt::appLaunched();
    settings.setBool(Setting::appSuccess, false);
    settings.synchronize();
    intialSetUpForDropBox();
    // The Box user is known once the credential store answers.
    BoxSession::setShared(new BoxSession(QString::fromUtf8(fnd::BuildSettings::boxApiKey),
                                         QString::fromUtf8(fnd::BuildSettings::boxClientSecret)));
}

void MTAppDelegate::applyTheme() {
    if (fnd::Device::isPad()) {
        window->setBackgroundImage(ui::Image::named(QStringLiteral("grid-ipad.png")));
        navController->navigationBar()->setTintColor(ThemePalette::tint());
    } else {
        window->setBackgroundImage(ui::Image::named(fnd::Device::screenHeight() <= 480
                                                        ? QStringLiteral("grid-iphone.png")
                                                        : QStringLiteral("grid-iphone-568h")));
    }
    navController->navigationBar()->setBackgroundImage(
        ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
}

void MTAppDelegate::applicationDidEnterBackground(ui::Application&) {
    auto& settings = SettingsStore::standard();
    settings.setBool(Setting::appSuccess, true);
    settings.synchronize();
    // The lock comes up on return: nothing left open may be answered under it.
    if (window && StoredSecret::isSet(StoredSecret::mainPasscode))
        window->cancelOverlays();
    if (isMTViewController) {
        normalMode = true;
        isMTViewController = false;
    }
    if (normalMode && navController)
        navController->pushViewController(std::make_unique<MTViewController>(), false);
}

void MTAppDelegate::applicationWillEnterForeground(ui::Application&) {
    auto& settings = SettingsStore::standard();
    settings.setBool(Setting::appSuccess, false);
    settings.synchronize();
    checkPasscodeLock();
}

bool MTAppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const QUrl& url,
                                                                  const QString&, const QVariant&) {
    // The root list copies the file in (once, on a worker) and tells the user once it knows
    // how that went.
    if (url.isLocalFile())
        return viewController && viewController->openOtherAppFile(url);
    auto* session = DropboxSession::sharedSession();
    return session && session->handleOpenURL(url);
}

void MTAppDelegate::intialSetUpForDropBox() {
    const QString key = QString::fromUtf8(fnd::BuildSettings::dropboxAppKey);
    const QString secret = QString::fromUtf8(fnd::BuildSettings::dropboxAppSecret);
    const QString root = DropboxSession::kRootDropbox;
    const QString message = dropboxConfigurationProblem(key, secret, root, urlSchemes);

    auto* session = new DropboxSession(key, secret, root);
    // Without a registered port the link ends with a code the user pastes.
    session->redirectPort = QString::fromUtf8(fnd::BuildSettings::dropboxRedirectPort).toUShort();
    session->setDelegate(this);
    DropboxSession::setSharedSession(session);
    DropboxSession::setNetworkRequestDelegate(this);
    // Without keys the service is switched off: there is nothing to warn about.
    if (!message.isEmpty() && !key.isEmpty())
        (new ui::AlertView(QStringLiteral("Error Configuring Session"), message, nullptr,
                           QStringLiteral("OK"), {}))
            ->show();
}

void MTAppDelegate::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    if (alert == m_relinkAlert && index != alert->cancelButtonIndex()) {
        if (auto* session = DropboxSession::sharedSession())
            session->linkUserIdFromController(relinkUserId, viewController.get());
    }
    relinkUserId.clear();
}

void MTAppDelegate::checkPasscodeLock() {
    // The marker alone decides, so the lock covers the library before the store answers.
    if (StoredSecret::isSet(StoredSecret::mainPasscode))
        openPassCodeWindow();
}

void MTAppDelegate::openPassCodeWindow() {
    if (!window || !navController)
        return;
    auto lock = std::make_unique<PrivateEnterPassWordViewController>();
    lock->setPrivatePasswordType(2);
    auto nav = std::make_unique<ThemedNavigationController>(std::move(lock),
                                                            ThemedNavigationController::Tint::Always);
    auto* bar = nav->navigationBar();
    bar->setTranslucent(navController->navigationBar()->isTranslucent());
    bar->setBarStyle(navController->navigationBar()->barStyle());
    // Above whatever is shown (a viewer, a recorder, a picker), never twice, and a wall:
    // nothing below it takes input, presents over it or dismisses it.
    nav->setPresentationKey(QStringLiteral("passcode-lock"));
    nav->setLocksWindow(true);
    ui::ViewController* shown = nav.get();
    // At once: the library is never seen before the lock.
    if (!window->presentAboveAll(std::move(nav), false))
        return;
    m_lock = shown;
    QObject::connect(shown, &QObject::destroyed, this, [this] { lockEnded(); });
    fnd::NotificationCenter::defaultCenter().post(Notice::LockShown);
}

void MTAppDelegate::lockEnded() {
    if (!isLocked())
        fnd::NotificationCenter::defaultCenter().post(Notice::LockHidden);
}

bool MTAppDelegate::isLocked() const {
    return window && window->isLocked();
}

void MTAppDelegate::whenUnlocked(QObject* owner, std::function<void()> fn) {
    // The window runs it once the lock's dismissal is over.
    if (window)
        window->whenUnlocked(owner, std::move(fn));
    else if (fn)
        fn();
}
