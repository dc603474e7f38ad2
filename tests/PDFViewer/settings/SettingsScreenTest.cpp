/*
 * Drives the main settings screen. SetUp installs an in-memory credential backend, a recording
 * mail composer and a URL opener that records each address, then launches the app and opens
 * settings from the root list, keeping that screen in screen. Tests check the table layout and
 * footer, that each switch writes its SettingsStore key and takes effect, status-bar timing, the
 * security row label, the composed mails and recovery mail, the rating alert, and the bundled user
 * guide opening in the previewer even over a stale or broken cached copy. TearDown clears the
 * shared composer before the base teardown.
 */
#include "FTP/FTPSettingViewController.h"
#include "common/RecoveryCode.h"
#include "common/StoredSecret.h"
#include "foundation/BuildSettings.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "foundation/UrlOpener.h"
#include "library/MTViewController.h"
#include "mail/MailComposer.h"
#include "preview/QLPreviewController.h"
#include "rating/RatingPrompt.h"
#include "settings/LockpadSettingsViewController.h"
#include "settings/MoreAppsViewControlller.h"
#include "settings/SettingVIewController.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"
#include "support/RecordingMailComposer.h"
#include "ui/Animation.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/Switch.h"
#include "ui/TableView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

using fnd::Localized;
using fnd::SettingsStore;

class SettingsScreenTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fnd::Keychain::setBackend(store);
        // The composer is held by the fixture's shared_ptr; only a raw pointer is shared, so
        // TearDown clears it before the object goes away.
        mail::MailComposer::setShared(composer.get());
        fnd::UrlOpener::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        launch();
        openSettings();
    }
    void TearDown() override {
        mail::MailComposer::setShared(nullptr);
        AppTest::TearDown();
    }
    // The assert in this void helper ends only the helper, leaving screen null for the caller if
    // the cast fails.
    void openSettings() {
        rootList().btnSettingClicked();
        screen = qobject_cast<SettingVIewController*>(nav().topViewController());
        ASSERT_NE(screen, nullptr);
    }
    QStringList rows(int section) const { return UiDriver::rows(*screen->tblView, section); }
    void tap(int section, int row) const { UiDriver::tapRow(*screen->tblView, {section, row}); }
    SettingsStore& settings() const { return SettingsStore::standard(); }

    std::shared_ptr<MemoryCredentialBackend> store = std::make_shared<MemoryCredentialBackend>();
    std::shared_ptr<RecordingMailComposer> composer = std::make_shared<RecordingMailComposer>();
    QList<QUrl> opened;
    SettingVIewController* screen = nullptr;
};

TEST_F(SettingsScreenTest, SectionsRowsAndFooter) {
    EXPECT_EQ(screen->title(), Localized::string("setting_bartitle"));
    ui::TableView& table = *screen->tblView;
    ASSERT_EQ(table.numberOfSections(), 8);
    // Section 7 has no rows and carries only the footer.
    const int counts[] = {1, 1, 1, 3, 1, 6, 1, 0};
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(table.numberOfRowsInSection(s), counts[s]) << s;
    // Row text reads "title | detail >", the detail giving the passcode state.
    EXPECT_EQ(rows(0), QStringList{"Passcode Lock | Off >"});
    EXPECT_EQ(rows(2), QStringList{"FTP sharing >"});
    EXPECT_EQ(rows(4), QStringList{"Getting Started >"});
    EXPECT_EQ(rows(5).size(), 6);
    EXPECT_EQ(rows(5).last(), "Password Recovery >");
    EXPECT_EQ(rows(6), QStringList{"See All >"});
    EXPECT_EQ(screen->tableViewTitleForHeaderInSection(&table, 2), "FTP Server");
    EXPECT_EQ(screen->tableViewTitleForHeaderInSection(&table, 4),
              Localized::string("tablesectionlabel_User Manuel"));
    const QString footer = screen->tableViewTitleForFooterInSection(&table, 7);
    // The footer joins the version and web address from BuildSettings with a newline.
    EXPECT_EQ(footer,
              QString("Pagewick v%1\n%2").arg(fnd::BuildSettings::version, fnd::BuildSettings::webUrl));

    // The rows that open other screens.
    tap(2, 0);
    EXPECT_NE(qobject_cast<FTPSettingViewController*>(nav().topViewController()), nullptr);
    nav().popViewControllerAnimated(false);
    tap(6, 0);
    EXPECT_NE(qobject_cast<MoreAppsViewControlller*>(nav().topViewController()), nullptr);
    nav().popViewControllerAnimated(false);
    tap(0, 0);
    EXPECT_NE(qobject_cast<LockpadSettingsViewController*>(nav().topViewController()), nullptr);
    nav().popViewControllerAnimated(false);
    // After each pushed screen is popped, the settings screen hides the toolbar again.
    EXPECT_TRUE(nav().isToolbarHidden()) << "the settings screen hides the toolbar when it shows";
}

TEST_F(SettingsScreenTest, EachSwitchWritesItsKeyAndActs) {
    // Custom viewer: on while PDFVIEWER is unset; off stores YES after a notice.
    ui::Switch* custom = screen->switchAt(SettingVIewController::PdfViewer, 0);
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->isOn());
    custom->tap();
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->message(), Localized::string("sett_custom_alert_message"));
    UiDriver::tapAlert(0);
    EXPECT_TRUE(settings().boolForKey("PDFVIEWER"));
    screen->switchAt(SettingVIewController::PdfViewer, 0)->tap();
    UiDriver::tapAlert(0);
    EXPECT_FALSE(settings().boolForKey("PDFVIEWER"));
    // Turning the switch back on stores false instead of removing the key.
    EXPECT_TRUE(settings().contains("PDFVIEWER"));

    // Orientation lock: the stack stops rotating.
    EXPECT_TRUE(nav().shouldAutorotate());
    // Other row 1 is the orientation lock: it stores ORIENTATION and stops rotation of both the
    // stack and the screen.
    screen->switchAt(SettingVIewController::Other, 1)->tap();
    EXPECT_TRUE(settings().boolForKey("ORIENTATION"));
    EXPECT_FALSE(nav().shouldAutorotate());
    EXPECT_FALSE(screen->shouldAutorotate());

    // Automatic audio names: on after the first launch; off stores NO.
    ui::Switch* audio = screen->switchAt(SettingVIewController::Other, 2);
    EXPECT_TRUE(audio->isOn());
    audio->tap();
    EXPECT_FALSE(settings().boolForKey("AUDIO"));
    // Turning audio names off stores false explicitly rather than removing the key.
    EXPECT_TRUE(settings().contains("AUDIO"));

    // The switches show the keys again when the screen comes back.
    settings().setBool("AUDIO", true);
    // Pushing and popping another screen makes settings reappear, which rereads the keys into the
    // switches.
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    nav().popViewControllerAnimated(false);
    EXPECT_TRUE(screen->switchAt(SettingVIewController::Other, 2)->isOn());
}

TEST_F(SettingsScreenTest, StatusBarShowsAfterTheMoveAndQuickTogglesEndWhereTheSwitchIs) {
    ui::Window& window = *delegate->window;
    ASSERT_TRUE(window.isStatusBarHidden());
    // Real animation timing is turned on so the 0.3 s move of the status bar can be stepped with
    // TestClock.
    ui::Animation::setInstant(false);
    ui::Switch* bar = screen->switchAt(SettingVIewController::Other, 0);
    ASSERT_FALSE(bar->isOn());
    bar->tap();
    EXPECT_TRUE(settings().boolForKey("StatusBar"));
    EXPECT_TRUE(window.isStatusBarHidden()) << "the bar shows only after the move";
    TestClock::advance(0.3);
    EXPECT_FALSE(window.isStatusBarHidden());

    bar->tap(); // off: hidden at once
    EXPECT_TRUE(window.isStatusBarHidden());
    EXPECT_FALSE(settings().boolForKey("StatusBar"));

    // On and off again inside the 0.3 s: the bar stays hidden, as the switch says.
    bar->tap();
    bar->tap();
    // After the 0.5 s the pending show must not undo the later off, so bar, switch and key all say
    // off.
    TestClock::advance(0.5);
    EXPECT_FALSE(bar->isOn());
    EXPECT_TRUE(window.isStatusBarHidden());
    EXPECT_FALSE(settings().boolForKey("StatusBar"));
    ui::Animation::setInstant(true);

    // The next launch follows the key.
    bar->tap();
    // The last tap turned the key on, so the relaunched window starts with the bar visible.
    relaunch();
    EXPECT_FALSE(delegate->window->isStatusBarHidden());
}

TEST_F(SettingsScreenTest, SecurityRowFollowsThePasscodeMarker) {
    EXPECT_EQ(rows(0), QStringList{"Passcode Lock | Off >"});
    storeSecret("MainPasscode", "1234");
    // Visiting the Security screen and popping back makes settings reread the stored passcode.
    tap(0, 0);
    nav().popViewControllerAnimated(false);
    EXPECT_EQ(rows(0), QStringList{"Passcode Lock | On >"});
    // An empty stored passcode counts as off.
    storeSecret("MainPasscode", "");
    nav().pushViewController(std::make_unique<MoreAppsViewControlller>(), false);
    nav().popViewControllerAnimated(false);
    EXPECT_EQ(rows(0), QStringList{"Passcode Lock | Off >"});
}

TEST_F(SettingsScreenTest, MailsCarryTheirSubjectsRecipientsAndBodies) {
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    // A fixed stamp makes the end of the recovery mail body known in advance.
    settings().setString("TimeStamp", "0605091773511509123");
    settings().setBool("GettingStarted_ver3.9", true); // the pair of this version exists
    // Section 5 rows 1 to 5 each compose one mail, in row order.
    for (int row = 1; row <= 5; ++row)
        tap(5, row);
    ASSERT_EQ(composer->messages.size(), 5);
    const auto& m = composer->messages;
    EXPECT_TRUE(m[0].toRecipients.isEmpty()) << "tell a friend: the user picks";
    EXPECT_TRUE(m[0].body.contains("<a href=")) << m[0].body.toStdString();
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(m[i].toRecipients, QStringList{QString::fromLatin1(fnd::BuildSettings::supportEmail)}) << i;
        EXPECT_TRUE(m[i].isHTML);
    }
    EXPECT_EQ(m[1].subject, "Business Inquiry with Marlowfield Pvt. Ltd.");
    EXPECT_EQ(m[2].subject, "Issue from File");
    EXPECT_EQ(m[4].subject, "Private Folder Password Recovery");
    EXPECT_TRUE(m[4].body.endsWith("Code - 0605091773511509123")) << m[4].body.toStdString();

    // An empty recipient gives no recipients at all.
    screen->emailSubjectAndWithT0AndWithBody("s", "", "b");
    EXPECT_TRUE(composer->messages.last().toRecipients.isEmpty());

    // A device without mail: nothing is composed.
    composer->available = false;
    tap(5, 2);
    // Six is the five row mails plus the direct call above, so the unavailable composer added
    // nothing.
    EXPECT_EQ(composer->messages.size(), 6);
}

TEST_F(SettingsScreenTest, RecoveryMailMakesThePairOnFirstNeed) {
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    EXPECT_FALSE(settings().contains("TimeStamp"));
    tap(5, SettingVIewController::RecoveryRow);
    ASSERT_EQ(composer->messages.size(), 1);
    const QString stamp = settings().stringForKey("TimeStamp");
    ASSERT_FALSE(stamp.isEmpty());
    EXPECT_TRUE(composer->messages.first().body.endsWith("Code - " + stamp));
    // The stored code is the one codeFor derives from the new stamp and the key set above.
    EXPECT_EQ(store->items.value("forgetPassword"), RecoveryCode::codeFor(stamp, "test-recovery-key"));

    // A store that cannot take the code: no mail with a stamp nobody can answer.
    settings().remove("GettingStarted_ver3.9");
    store->unavailable = true;
    tap(5, SettingVIewController::RecoveryRow);
    EXPECT_EQ(composer->messages.size(), 1);
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_TRUE(UiDriver::alert()->message().contains("could not be prepared"));
}

TEST_F(SettingsScreenTest, RecoveryMailWithoutARecoveryKeySaysItIsNotAvailable) {
    // An empty key turns the recovery mail into an unavailable notice.
    RecoveryCode::overrideKey(QByteArray());
    tap(5, SettingVIewController::RecoveryRow);
    EXPECT_TRUE(composer->messages.isEmpty());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(UiDriver::alert()->message(), Localized::string("recovery_unavailable_message"));
}

TEST_F(SettingsScreenTest, RatingAlertRatesOnlyFromRateNow) {
    tap(5, 0);
    ui::AlertView* alert = UiDriver::alert();
    ASSERT_NE(alert, nullptr);
    // The alert shown is the one the screen keeps, which is the only one its button 1 acts on.
    EXPECT_EQ(alert, screen->ratingAlert());
    EXPECT_EQ(alert->buttonTitles(), (QStringList{"Done", "Rate Now"}));
    UiDriver::tapAlert(0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(RatingPrompt::hasRatedCurrentVersion());

    // Another alert's second button does nothing here.
    ui::AlertView other("t", "m", screen, "a", {"b"});
    screen->alertViewClickedButtonAtIndex(&other, 1);
    EXPECT_TRUE(opened.isEmpty());

    tap(5, 0);
    UiDriver::tapAlert(1);
    ASSERT_EQ(opened.size(), 1);
    // Rate Now opens the store address from BuildSettings and marks the current version rated.
    EXPECT_EQ(opened.first(), QUrl(QString::fromLatin1(fnd::BuildSettings::storeUrl)));
    EXPECT_TRUE(RatingPrompt::hasRatedCurrentVersion());
}

TEST_F(SettingsScreenTest, UserGuideOpensInThePreviewerAndATapTogglesTheBars) {
    tap(4, 0);
    // The second tap comes while the first is still loading; the stack size of three below shows
    // only one previewer was pushed.
    tap(4, 0); // a second tap while the first is on its way opens nothing more
    // The previewer is pushed asynchronously, so the test waits up to 10 s for the top screen to
    // change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav().topViewController() != screen; }, 10000));
    auto* previewer = qobject_cast<preview::QLPreviewController*>(nav().topViewController());
    ASSERT_NE(previewer, nullptr);
    EXPECT_EQ(nav().viewControllers().size(), 3);
    EXPECT_TRUE(previewer->currentItemPath().endsWith("/Quarrydesk.pdf"))
        << previewer->currentItemPath().toStdString();
    EXPECT_GT(QFileInfo(previewer->currentItemPath()).size(), 1000);
    EXPECT_FALSE(nav().isToolbarHidden());
    ASSERT_NE(screen->singletap, nullptr);
    // Each single tap on the recognizer toggles both the navigation bar and the toolbar.
    screen->singletap->tap({10, 10});
    EXPECT_TRUE(nav().isNavigationBarHidden());
    EXPECT_TRUE(nav().isToolbarHidden());
    screen->singletap->tap({10, 10});
    EXPECT_FALSE(nav().isNavigationBarHidden());
    EXPECT_FALSE(nav().isToolbarHidden());
    // The bars are left hidden before popping to show the settings screen sets them right on
    // return.
    screen->singletap->tap({10, 10});
    nav().popViewControllerAnimated(false);
    EXPECT_FALSE(nav().isNavigationBarHidden()) << "back on the settings screen the bars are right again";
    EXPECT_TRUE(nav().isToolbarHidden());
}

TEST_F(SettingsScreenTest, TheGuideShownIsTheOneThisBuildCarries) {
    QFile resource(":/guide/Quarrydesk.pdf");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray guide = resource.readAll();
    const QString cached = fnd::Paths::caches() + "/Quarrydesk.pdf";
    const struct {
        const char* what;
        QByteArray left;
    } rows[] = {
        {"an earlier build's guide", QByteArray("%PDF-1.4 an older guide").leftJustified(guide.size(), ' ')},
        {"a copy cut short", guide.left(guide.size() / 2)},
        {"an empty copy", QByteArray()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        makeFile(cached, row.left);
        tap(4, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav().topViewController() != screen; }, 10000));
        auto* previewer = qobject_cast<preview::QLPreviewController*>(nav().topViewController());
        ASSERT_NE(previewer, nullptr);
        EXPECT_EQ(previewer->currentItemPath(), cached);
        // Every bad copy must be replaced by the bytes this build bundles, not merely shown.
        EXPECT_TRUE(readFile(cached) == guide);
        nav().popViewControllerAnimated(false);
    }
}
