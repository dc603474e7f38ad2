/*
 * Starts the application through the harness under prepared state and checks what launch and the
 * application delegate do with it. Files, settings, stored secrets and overrides that launch must
 * see are set up before launch(). relaunch() starts again over the same home, so migrations and
 * per-run counters can be followed across runs. Work moved to workers, such as hand-over copies
 * and the iCloud search, is awaited on the event loop, and alerts are read and answered through
 * UiDriver. Table tests walk the iCloud check, the Dropbox configuration check and the rotation
 * rules case by case.
 */
#include "common/RecoveryCode.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/NetworkStatusMonitor.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/FileImport.h"
#include "library/MTViewController.h"
#include "rating/RatingPrompt.h"
#include "settings/MoreAppsViewControlller.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/FileSizeLimit.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "viewers/AudioRecordViewController.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using fnd::Paths;
using fnd::SettingsStore;

class LaunchTest : public AppTest {
  protected:
    // The store the application reads, so any value set here is what launch sees.
    SettingsStore& settings() const { return SettingsStore::standard(); }
    // What a hand-over tells arrives once the copy, made on a worker, is complete.
    static bool waitForAlert() {
        // Waits up to 30 seconds, which leaves room for a large copy.
        return QTest::qWaitFor([] { return UiDriver::alert() != nullptr; }, 30000);
    }
};

TEST_F(LaunchTest, FirstLaunchPreparesTheLibraryAndTheSettings) {
    // A fixed key lets the test recompute the expected code with codeFor.
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    QStringList log;
    fnd::Log::setCapture(&log);
    launch();
    ASSERT_TRUE(waitForCredentials());
    fnd::Log::setCapture(nullptr);

    const QString docs = Paths::documents();
    // More than 1000 bytes: the guide is copied with its content, not created empty.
    EXPECT_TRUE(QFileInfo(docs + "/Getting Started.pdf").size() > 1000);
    EXPECT_TRUE(QFileInfo(docs + "/Recents").isDir());
    EXPECT_TRUE(QFileInfo(docs + "/.Private").isDir());
    for (const char* key : {"GettingStarted", "AUDIO", "NewUpadate3.2"})
        EXPECT_TRUE(settings().boolForKey(key)) << key;
    // After a first launch the key must exist and yet be false.
    EXPECT_FALSE(settings().boolForKey("appSuccess"));
    EXPECT_TRUE(settings().contains("appSuccess"));
    EXPECT_EQ(settings().stringForKey("AudioFileType"), "caf");
    EXPECT_EQ(settings().stringForKey("slideshowTime"), "3 Seconds");
    // The first launch counts once.
    EXPECT_EQ(RatingPrompt::launchCount(), 1);

    // Nothing is guarded yet, so the keyring is not asked for a recovery pair.
    EXPECT_FALSE(settings().contains("TimeStamp"));
    EXPECT_FALSE(fnd::Keychain::get("forgetPassword").value.has_value());
    // The first secret brings the pair: a time stamp here, the code in the credential store.
    fnd::Log::setCapture(&log);
    // Storing the first guarded secret is what creates the recovery pair.
    storeSecret("privateAccessPassword", "folder secret");
    fnd::Log::setCapture(nullptr);
    EXPECT_TRUE(settings().boolForKey("GettingStarted_ver3.9"));
    const QString stamp = settings().stringForKey("TimeStamp");
    // The stamp has 19 digits and the code 4, and the code is derived from the stamp and the
    // overridden key.
    EXPECT_TRUE(QRegularExpression("^[0-9]{19}$").match(stamp).hasMatch()) << stamp.toStdString();
    const QString code = fnd::Keychain::stringForKey("forgetPassword");
    EXPECT_TRUE(QRegularExpression("^[0-9]{4}$").match(code).hasMatch());
    EXPECT_EQ(code, RecoveryCode::codeFor(stamp, "test-recovery-key"));
    EXPECT_FALSE(settings().contains("forgetPassword")) << "the code is kept in the credential store";
    // Neither the stamp nor the secret may appear in the captured log lines.
    EXPECT_FALSE(log.join('\n').contains(stamp));
    EXPECT_FALSE(log.join('\n').contains("folder secret"));

    // The root list shows the library with its special folders, status bar hidden by default.
    EXPECT_TRUE(delegate->window->isStatusBarHidden());
    EXPECT_EQ(driver().navigationTitles().size(), 1);
    const QStringList rows = UiDriver::rows(*rootList().table());
    // Exactly three rows, in this order: Private, Recents, then the guide.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith("Private | ")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("Recents | ")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith("Getting Started.pdf | ")) << rows[2].toStdString();

    // A second launch keeps the recovery pair and sends no rating notice.
    relaunch();
    ASSERT_TRUE(waitForCredentials());
    EXPECT_EQ(settings().stringForKey("TimeStamp"), stamp);
    EXPECT_EQ(fnd::Keychain::stringForKey("forgetPassword"), code);
    // Still 1, because the count moves only after a run that ended in the background.
    EXPECT_EQ(RatingPrompt::launchCount(), 1);
}

TEST_F(LaunchTest, LaterLaunchesRenameTheICloudFolderToBackupOnlyWhenFree) {
    launch();
    const QString docs = Paths::documents();
    makeFile(docs + "/iCloud/kept.pdf", 10);
    // With no Backup folder yet, the next launch renames iCloud to Backup, contents included.
    relaunch();
    EXPECT_TRUE(QFileInfo(docs + "/Backup/kept.pdf").exists());
    EXPECT_FALSE(QFileInfo(docs + "/iCloud").exists());

    makeFile(docs + "/iCloud/other.pdf", 10);
    // Backup now exists, so the iCloud folder is left as it is and nothing is merged.
    relaunch();
    EXPECT_TRUE(QFileInfo(docs + "/iCloud/other.pdf").exists()) << "Backup exists: both stay";
    EXPECT_TRUE(QFileInfo(docs + "/Backup/kept.pdf").exists());
}

TEST_F(LaunchTest, OldPrivateFolderMovesToTheHiddenOneAndItsRecentEntriesGo) {
    const QString docs = Paths::documents();
    // Arranged before the first launch, which performs the move.
    makeFile(docs + "/Private/secret.pdf", 10);
    makeFile(home() + "/Library/Application Support/secret.plist", 5);
    settings().setStringList("RecentArray", {docs + "/Private/secret.pdf", docs + "/keep.txt"});
    launch();
    EXPECT_TRUE(QFileInfo(docs + "/.Private/secret.pdf").exists());
    EXPECT_FALSE(QFileInfo(docs + "/Private").exists());
    // The recent entry inside the old folder is dropped, and the other entry stays.
    EXPECT_EQ(delegate->arrRecentFile, QStringList({docs + "/keep.txt"}));
    // The file under Application Support is removed as well.
    EXPECT_FALSE(QFileInfo(home() + "/Library/Application Support/secret.plist").exists());

    // With both present nothing is lost: the old folder stays.
    makeFile(docs + "/Private/second.pdf", 10);
    relaunch();
    EXPECT_TRUE(QFileInfo(docs + "/Private/second.pdf").exists());
    EXPECT_TRUE(QFileInfo(docs + "/.Private/secret.pdf").exists());
}

TEST_F(LaunchTest, RatingNoticeFollowsARunThatEndedInTheBackground) {
    launch();
    ASSERT_EQ(RatingPrompt::launchCount(), 1);
    // The first run never went to the background, so no notice is counted.
    relaunch(); // previous run ended in the foreground
    EXPECT_EQ(RatingPrompt::launchCount(), 1);
    app->enterBackground();
    relaunch();
    // After a run that entered the background, the next launch counts again and appSuccess is
    // false.
    EXPECT_EQ(RatingPrompt::launchCount(), 2);
    EXPECT_FALSE(settings().boolForKey("appSuccess"));
}

TEST_F(LaunchTest, ICloudCheckTable) {
    struct Row {
        // available means a container path is set, reachable is the network override, and
        // launchedOnce is the key before launch. alert and keySet are the expected outcomes.
        bool available, reachable, launchedOnce;
        bool alert;
        bool keySet;
    };
    // Without a container nothing happens. With a container but no network, there is a network
    // alert and no key. With both, there is no alert and the key is set after the search, whether
    // or not it was already true.
    const Row rows[] = {
        {false, true, false, false, false}, {false, false, false, false, false},
        {true, true, false, false, true},   {true, false, false, true, false},
        {true, true, true, false, true},
    };
    QTemporaryDir container;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.available << r.reachable << r.launchedOnce);
        // Reset on every row, so a key from an earlier row cannot carry over.
        settings().remove("HasLaunchedOnce");
        if (r.launchedOnce)
            settings().setBool("HasLaunchedOnce", true);
        // An empty path means there is no container.
        fnd::Paths::setICloudContainer(r.available ? container.path() : QString());
        fnd::NetworkStatusMonitor::shared().setOverride(r.reachable
                                                            ? fnd::NetworkStatusMonitor::ReachableViaWiFi
                                                            : fnd::NetworkStatusMonitor::NotReachable);
        launch();
        TestClock::runPending(); // the search starts on the next turn of the run loop
        const auto* alert = UiDriver::alert();
        EXPECT_EQ(alert != nullptr, r.alert);
        if (alert) {
            EXPECT_EQ(alert->title(), fnd::Localized::string("network_alert_title"));
        }
        // The search walks the container on a worker; the key follows once it has.
        if (r.keySet)
            EXPECT_TRUE(QTest::qWaitFor([&] { return settings().boolForKey("HasLaunchedOnce"); }, 20000));
        else
            EXPECT_FALSE(settings().boolForKey("HasLaunchedOnce"));
        // Each row starts from a fresh launch.
        quit();
    }
}

TEST_F(LaunchTest, BackgroundPushesAFreshLibraryListOnlyWhenAListWasShowing) {
    launch();
    // Only the root list is on the stack at first.
    ASSERT_EQ(nav().viewControllers().size(), 1);
    app->enterBackground();
    app->enterForeground();
    // Coming back from the background pushes a new list of the documents root over the root list.
    EXPECT_EQ(nav().viewControllers().size(), 2);
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(fnd::Paths::isDocumentsRoot(topList()->folderPath()));
    app->enterBackground();
    app->enterForeground();
    EXPECT_EQ(nav().viewControllers().size(), 3) << "twice adds two";

    // Another screen on top: nothing is pushed.
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    app->enterBackground();
    app->enterForeground();
    // With another screen on top, the depth stays at 4.
    EXPECT_EQ(nav().viewControllers().size(), 4);

    // Edit mode left behind another screen still counts.
    nav().popViewControllerAnimated(false);
    // Editing mode is switched on for the top list before the other screen is pushed over it.
    topList()->Editing();
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    app->enterBackground();
    // Here the push already happens on entering the background, with no return to the foreground.
    EXPECT_EQ(nav().viewControllers().size(), 5);
    EXPECT_NE(topList(), nullptr);
}

TEST_F(LaunchTest, PasscodeLocksAtLaunchAndOnReturnEvenOverAModalScreenAndNeverTwice) {
    // Stored before launch, so the lock shows as soon as the application starts.
    storeSecret("MainPasscode", "2468");
    launch();
    auto lockScreen = [&]() -> PrivateEnterPassWordViewController* {
        return qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
    };
    ASSERT_NE(lockScreen(), nullptr);
    ASSERT_TRUE(waitForCredentials());
    EXPECT_EQ(lockScreen()->PrivatePasswordType, 2);
    // Three digits leave the lock up. The fourth completes the stored passcode and opens the lock
    // without Return.
    lockScreen()->txtPrivateAccessPassword->insertText("246");
    EXPECT_NE(lockScreen(), nullptr);
    lockScreen()->txtPrivateAccessPassword->insertText("8");
    // The lock screen is deleted later, so pending deletes are run before checking that it is
    // gone.
    UiDriver::flushDeletes();
    EXPECT_EQ(lockScreen(), nullptr) << "the right passcode opens at once";

    // A modal screen is up when the application goes away and comes back.
    rootList().ToolbarButton(MTViewController::Recorder);
    ASSERT_NE(qobject_cast<AudioRecordViewController*>(driver().topScreen()), nullptr);
    app->enterBackground();
    app->enterForeground();
    // The lock comes back over the modal recorder screen.
    ASSERT_NE(lockScreen(), nullptr);
    ASSERT_TRUE(waitForCredentials());
    // The modal count with the lock showing; a second return must not add to it.
    const int modals = int(driver().modalStack().size());
    app->enterBackground();
    app->enterForeground();
    EXPECT_EQ(driver().modalStack().size(), modals) << "never a second lock";

    // A wrong entry and Return: an alert, and the lock stays.
    lockScreen()->txtPrivateAccessPassword->insertText("1111");
    lockScreen()->txtPrivateAccessPassword->pressReturn();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("enter_wrong_alert_title"));
    EXPECT_NE(lockScreen(), nullptr);
}

TEST_F(LaunchTest, WorkThatWaitsForTheLockRunsOnceItHasGone) {
    storeSecret("MainPasscode", "2468");
    launch();
    // Locked right after launch, because a passcode is stored.
    ASSERT_TRUE(delegate->isLocked());
    ASSERT_TRUE(waitForCredentials());
    QStringList ran;
    QObject gone;
    {
        // Its owner is destroyed before the unlock, so this work is dropped and never runs.
        QObject dies;
        delegate->whenUnlocked(&dies, [&] { ran << "dropped"; });
    }
    delegate->whenUnlocked(&gone, [&] { ran << "first"; });
    delegate->whenUnlocked(&gone, [&] { ran << "second"; });
    EXPECT_TRUE(ran.isEmpty());
    auto* lock = qobject_cast<PrivateEnterPassWordViewController*>(driver().topScreen());
    ASSERT_NE(lock, nullptr);
    // Entering the passcode unlocks, and the queued work then runs in the order it was queued.
    lock->txtPrivateAccessPassword->insertText("2468");
    UiDriver::flushDeletes();
    EXPECT_FALSE(delegate->isLocked());
    EXPECT_EQ(ran, QStringList({"first", "second"}));
    // Once unlocked, new work runs at once instead of waiting.
    delegate->whenUnlocked(&gone, [&] { ran << "now"; });
    EXPECT_EQ(ran.last(), "now");
}

TEST_F(LaunchTest, FileUrlIsImportedWithAnAlertAndNothingOutsideIsDeleted) {
    launch();
    QTemporaryDir outside;
    const QString handed = makeFile(outside.path() + "/Report.pdf", QByteArray("%PDF-1.4 x"));
    // A screen over the library does not stop the import.
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    // openURL returns true at once. The copy runs on a worker, and the alert comes when the copy
    // is complete.
    EXPECT_TRUE(app->openURL(QUrl::fromLocalFile(handed)));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("file_import_alert_title"));
    EXPECT_EQ(readFile(Paths::importedDocs() + "/Report.pdf"), "%PDF-1.4 x");
    // The handed file and its folder outside the library are left in place.
    EXPECT_TRUE(QFileInfo(handed).exists());
    EXPECT_TRUE(QFileInfo(outside.path()).isDir());
    UiDriver::tapAlert(0);

    EXPECT_TRUE(app->openURL(QUrl::fromLocalFile(handed)));
    ASSERT_TRUE(waitForAlert());
    // A second import under the same name gets a numbered name, Report 1.pdf.
    EXPECT_TRUE(QFileInfo(Paths::importedDocs() + "/Report 1.pdf").exists()) << "never replaces";
    UiDriver::tapAlert(0);
    // URLs the application does not handle return false.
    EXPECT_FALSE(app->openURL(QUrl("db-unknownkey://1/connect?state=x")));
    EXPECT_FALSE(app->openURL(QUrl("https://example.invalid/")));
}

TEST_F(LaunchTest, AFailedImportSaysWhyAndLeavesNothingBehind) {
    launch();
    QTemporaryDir outside;
    const QString imported = Paths::importedDocs();
    // For each failure, openURL returns false, and then a single failure alert appears whose
    // message contains the reason.
    const auto expectFailure = [&](const QUrl& url, const QString& reason) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_FALSE(app->openURL(url));
        ASSERT_TRUE(waitForAlert());
        ui::AlertView* alert = UiDriver::alert();
        EXPECT_EQ(alert->title(), fnd::Localized::string("file_import_failed_title"));
        EXPECT_TRUE(alert->message().contains(reason)) << alert->message().toStdString();
        UiDriver::tapAlert(0);
        EXPECT_EQ(UiDriver::alert(), nullptr) << "one alert, and no success after it";
    };
    const QString unreadable = makeFile(outside.path() + "/secret.pdf", QByteArray("%PDF"));
    // The file is made write-only for the owner. The case runs only if the file then really cannot
    // be read, which is not true for every user.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    if (!QFileInfo(unreadable).isReadable())
        expectFailure(QUrl::fromLocalFile(unreadable), "cannot be read");
    expectFailure(QUrl::fromLocalFile(outside.path() + "/missing.pdf"), "no longer exists");
    // A folder is refused.
    expectFailure(QUrl::fromLocalFile(outside.path()), "not a regular file");
    const QString pipe = outside.path() + "/pipe.pdf";
    // A named pipe exists but is not a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    expectFailure(QUrl::fromLocalFile(pipe), "not a regular file");

    // A disk that fills during the copy: the reason is told and no partial copy stays.
    const QString big = makeFile(outside.path() + "/big.pdf", QByteArray(256 * 1024, 'b'));
    {
        // The limit holds for the whole copy, because the alert is awaited inside this scope, and
        // 256 KiB cannot fit within 64 KiB.
        FileSizeLimit limit(64 * 1024);
        EXPECT_TRUE(app->openURL(QUrl::fromLocalFile(big)));
        ASSERT_TRUE(waitForAlert());
    }
    ui::AlertView* alert = UiDriver::alert();
    EXPECT_EQ(alert->title(), fnd::Localized::string("file_import_failed_title"));
    EXPECT_TRUE(alert->message().contains("File too large")) << alert->message().toStdString();
    UiDriver::tapAlert(0);
    // Nothing stays in the imported folder, hidden partial files included.
    EXPECT_EQ(QDir(imported).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_FALSE(QFileInfo::exists(Paths::inbox())) << "no hand-over folder stays in the library";
}

TEST_F(LaunchTest, ALargeImportCopiesBehindTheBusyPanelAndIsToldWhenDone) {
    launch();
    QTemporaryDir outside;
    // 4096 bytes over the large-file threshold, so the copy takes the busy-panel path.
    QByteArray content(int(FileImport::kLargeFile) + 4096, 'L');
    // One byte differs from the rest, so a copy with bytes out of place would not compare equal.
    content[12345] = 'x';
    const QString large = makeFile(outside.path() + "/Large.pdf", content);
    EXPECT_TRUE(app->openURL(QUrl::fromLocalFile(large)));
    // The panel is already up when openURL returns.
    EXPECT_TRUE(DisplayProbe::busyPanelShowing()) << "the window stays alive while the copy runs";
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Importing");
    EXPECT_EQ(UiDriver::alert(), nullptr) << "nothing announced before the copy is complete";
    ASSERT_TRUE(waitForAlert());
    // The panel is gone by the time the success alert shows.
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_EQ(UiDriver::alert()->title(), fnd::Localized::string("file_import_alert_title"));
    EXPECT_EQ(readFile(Paths::importedDocs() + "/Large.pdf"), content);
}

TEST_F(LaunchTest, DropboxConfigurationCheckFirstProblemWins) {
    struct Row {
        QString key, secret, root;
        QStringList schemes;
        QString expectContains;
    };
    // Each row corrects the problems of the row before it, so each expected text is the first
    // problem that remains: key, then secret, then root, then scheme. Only a scheme of db-
    // followed by the key itself passes.
    const Row rows[] = {
        {"ab-c", "se cret", "", {}, "app key"},
        {"abc", "se cret", "", {}, "app secret"},
        {"abc", "secret", "", {}, "root"},
        {"abc", "secret", "dropbox", {}, "URL scheme"},
        {"abc", "secret", "dropbox", {"db-APP_KEY"}, "URL scheme"},
        {"abc", "secret", "dropbox", {"db-abc"}, ""},
    };
    for (const Row& r : rows) {
        const QString problem =
            MTAppDelegate::dropboxConfigurationProblem(r.key, r.secret, r.root, r.schemes);
        if (r.expectContains.isEmpty()) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(r.expectContains)) << problem.toStdString();
        }
    }
    launch();
    EXPECT_NE(DropboxSession::sharedSession(), nullptr) << "the session is made all the same";
}

TEST_F(LaunchTest, RotationRuleTable) {
    launch();
    ui::NavigationController& n = nav();
    EXPECT_TRUE(n.shouldAutorotate());
    // Unlocked, the root stack turns and allows every orientation.
    EXPECT_EQ(n.supportedInterfaceOrientations(), fnd::kOrientationMaskAll);

    settings().setBool("ORIENTATION", true);
    // The lock limits it to portrait.
    EXPECT_FALSE(n.shouldAutorotate());
    EXPECT_EQ(n.supportedInterfaceOrientations(), fnd::kOrientationMaskPortrait);
    settings().setBool("ORIENTATION", false);

    n.pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    // With this screen on top, the stack neither turns nor leaves portrait.
    EXPECT_FALSE(n.shouldAutorotate());
    EXPECT_EQ(n.supportedInterfaceOrientations(), fnd::kOrientationMaskPortrait);
    n.popViewControllerAnimated(false);

    // A separate stack rooted at the recorder screen.
    ui::NavigationController recorderStack(std::make_unique<AudioRecordViewController>());
    EXPECT_TRUE(recorderStack.shouldAutorotate());
    EXPECT_EQ(recorderStack.supportedInterfaceOrientations(), fnd::kOrientationMaskPortrait) << "iPad";
    // Switching to the 480-high iPhone changes the answer at once, to every orientation.
    fnd::Device::configure(fnd::DeviceFamily::iPhone, 480);
    EXPECT_EQ(recorderStack.supportedInterfaceOrientations(), fnd::kOrientationMaskAll);
}

TEST_F(LaunchTest, NetworkActivityCounterNeverGoesBelowZero) {
    launch();
    // Two starts need two stops before the indicator hides.
    delegate->networkRequestStarted();
    delegate->networkRequestStarted();
    EXPECT_TRUE(delegate->window->isNetworkActivityIndicatorVisible());
    delegate->networkRequestStopped();
    EXPECT_TRUE(delegate->window->isNetworkActivityIndicatorVisible());
    delegate->networkRequestStopped();
    EXPECT_FALSE(delegate->window->isNetworkActivityIndicatorVisible());
    // A stop with nothing running leaves the count at 0, so the next single start shows the
    // indicator again.
    delegate->networkRequestStopped();
    EXPECT_EQ(delegate->networkRequestCount(), 0);
    delegate->networkRequestStarted();
    EXPECT_TRUE(delegate->window->isNetworkActivityIndicatorVisible());
}

TEST_F(LaunchTest, RelinkAlertAsksTheSessionToLinkThatUserAgain) {
    launch();
    auto* session = DropboxSession::sharedSession();
    ASSERT_NE(session, nullptr);
    // A failed authorization for a user raises the relink alert and remembers that user's id.
    session->reportAuthorizationFailure("77");
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->title(), "Dropbox Session Ended");
    EXPECT_EQ(delegate->relinkUserId, "77");
    // Cancel clears the remembered id.
    UiDriver::tapAlertButton("Cancel");
    EXPECT_TRUE(delegate->relinkUserId.isEmpty());
}
