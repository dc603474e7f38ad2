/*
 * Checks the FTP server settings form against a test FTP server started fresh for each test. SetUp
 * starts the server, puts a 10-byte a.pdf and an empty folder in its root, launches the app and
 * routes log lines into `log`. TearDown stops that capture and resets the FTP timeouts. Each test
 * pushes the form with open(), which also waits for the stored password to load, fills the four
 * tagged fields, and starts the connection test through done(). It then reads the alert, the
 * settings store, the credential store and the USER commands the server recorded.
 */
#include "FTP/FTPSettingViewController.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/SettingsStore.h"
#include "ftp/FtpTimeouts.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/MemoryCredentialBackend.h"
#include "support/PyFtpServer.h"
#include "ui/TextField.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

using fnd::SettingsStore;

namespace {

// Upper bound in milliseconds for each QTest::qWaitFor poll, so a connection test that never ends
// fails its wait instead of hanging the run.
constexpr int kWaitMs = 20000;

class FtpSettingScreenTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The server has to be running before the app launches; a failed start ends the test and
        // prints the server's own error text.
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        // ownerOfListing reads the owner of this same file, which the passing-test cases expect to
        // find stored as ftpHostName.
        makeFile(server.root() + "/a.pdf", QByteArray(10, 'a'));
        // The "empty" folder gives a listing with no entries, used by
        // AnEmptyFolderKeepsTheLastDisplayName.
        QDir(server.root()).mkpath("empty");
        launch();
        // Capture starts after launch, so only lines logged from here on land in `log`.
        fnd::Log::setCapture(&log);
    }
    void TearDown() override {
        fnd::Log::setCapture(nullptr);
        // A default-constructed value replaces any timeouts a test set, so they do not carry into
        // the next test.
        ftp::FtpTimeouts::setCurrent({});
        AppTest::TearDown();
    }

    FTPSettingViewController* open() {
        // Pushed without animation so the new form is already the top controller when it is cast
        // on the next line.
        nav().pushViewController(std::make_unique<FTPSettingViewController>(), false);
        auto* form = qobject_cast<FTPSettingViewController*>(nav().topViewController());
        // EXPECT rather than ASSERT because GoogleTest's fatal assertions need a void function; a
        // null form is still returned and the caller's next use of it fails.
        EXPECT_NE(form, nullptr);
        // The stored password arrives from the credential store.
        EXPECT_TRUE(waitForCredentials());
        return form;
    }
    // Tags 1 to 4 are title, host, login and password, the row order checked in
    // ShowsTheFourRowsWithTheStoredValues. selectAll followed by an insert replaces the whole
    // text, and an empty value clears the selection with a single backspace.
    static void type(FTPSettingViewController* form, int tag, const QString& text) {
        ui::TextField* field = form->textFieldWithTag(tag);
        ASSERT_NE(field, nullptr) << tag;
        field->selectAll();
        if (text.isEmpty())
            field->deleteBackward();
        else
            field->insertText(text);
    }
    // QStringList::value returns an empty string past the end, so a short list clears the
    // remaining fields; for example {"Office"} leaves host, login and password empty.
    static void fill(FTPSettingViewController* form, const QStringList& values) {
        for (int tag = 1; tag <= 4; ++tag)
            type(form, tag, values.value(tag - 1));
    }
    // "Done", then the test runs to its end.
    static void done(FTPSettingViewController* form) {
        // runPending fires the virtual-clock work that checkFTPSetting scheduled. The wait ends
        // when the busy panel goes away, and the tests below show that happening on both success
        // and failure.
        form->checkFTPSetting();
        TestClock::runPending();
        ASSERT_TRUE(QTest::qWaitFor([] { return !DisplayProbe::busyPanelShowing(); }, kWaitMs));
    }
    // The expected ftpHostName after a passing test: the owner of a.pdf as the local filesystem
    // reports it.
    QString ownerOfListing() const { return QFileInfo(server.root() + "/a.pdf").owner(); }
    // synchronize comes first so the file on disk holds every value set so far; tests search this
    // text to prove a password never reached it.
    static QString settingsFileText() {
        SettingsStore::standard().synchronize();
        return QString::fromUtf8(readFile(SettingsStore::standard().filePath()));
    }
    // Returns title, message and comma-joined button titles. When no alert is showing it returns
    // an empty list, so comparing against kConnected or kUnreachable then fails.
    static QStringList alertTexts() {
        ui::AlertView* alert = UiDriver::alert();
        if (!alert)
            return {};
        return {alert->title(), alert->message(), alert->buttonTitles().join(",")};
    }

    PyFtpServer server;
    // Log lines captured between SetUp and TearDown; tests search them for "status-" entries and
    // for passwords that must not appear.
    QStringList log;
};

// Alert texts expected after a connection test passes.
const QStringList kConnected{"Server Connected",
                             "FTP server successfully connected. Goto Downloads->FTP Access.", "Ok"};
// Alert texts expected after a failing test, whatever the status text.
const QStringList kUnreachable{
    "Server is not Reachable",
    "FTP server is not reachable, please check the given credentials. See user manual for help.", "Ok"};

} // namespace

TEST_F(FtpSettingScreenTest, ShowsTheFourRowsWithTheStoredValues) {
    // The values are stored before open(), so the form must show them on load; no login is set, so
    // field 3 is expected to be empty.
    SettingsStore::standard().setString("ftpTitle", "Office");
    SettingsStore::standard().setString("ftpHost", "files.example");
    // A password an earlier installation left in the plain settings store.
    SettingsStore::standard().setString("ftpPassword", "legacy");
    FTPSettingViewController* form = open();
    EXPECT_EQ(form->title(), "FTP Server");
    EXPECT_EQ(form->navigationItem().rightBarButtonItem()->displayTitle(),
              fnd::Localized::string("navigation_btnDone"));
    // The star marks the host row, the one the form refuses to leave empty.
    EXPECT_EQ(UiDriver::rows(*form->tblView), QStringList({"Title", "Host IP *", "Login", "Password"}));
    const QStringList placeholders{"Optional", "eg. 192.168.10.190", "Optional", "Optional"};
    const QStringList texts{"Office", "files.example", "", "legacy"};
    for (int tag = 1; tag <= 4; ++tag) {
        ui::TextField* field = form->textFieldWithTag(tag);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->placeholder(), placeholders[tag - 1]);
        EXPECT_EQ(field->text(), texts[tag - 1]);
        // Only tag 4, the password, hides its text; every field turns off automatic capitals.
        EXPECT_EQ(field->isSecureTextEntry(), tag == 4);
        EXPECT_TRUE(field->inputMethodHints() & Qt::ImhNoAutoUppercase);
    }
    // The legacy value moved into the credential store.
    EXPECT_FALSE(SettingsStore::standard().contains("ftpPassword"));
    EXPECT_EQ(fnd::Keychain::stringForKey("ftpPassword"), "legacy");
}

// The empty-host check runs before anything is saved or any busy panel appears. The alert has an
// empty title, and none of the four settings keys nor the keychain password gets written.
TEST_F(FtpSettingScreenTest, AnEmptyHostIsRefusedAndNothingIsSaved) {
    FTPSettingViewController* form = open();
    fill(form, {"Office", "", "reader", "pw"});
    form->checkFTPSetting();
    EXPECT_EQ(alertTexts(), QStringList({"", "You should specify the host", "Ok"}));
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    for (const char* k : {"ftpTitle", "ftpHost", "ftpUserName", "ftpSuccess"})
        EXPECT_FALSE(SettingsStore::standard().contains(k)) << k;
    EXPECT_FALSE(fnd::Keychain::get("ftpPassword").value.has_value());
    // The form stays on screen so the host can be entered.
    EXPECT_EQ(nav().topViewController(), form);
}

TEST_F(FtpSettingScreenTest, ATestThatPassesSavesMarksAndReturns) {
    struct Case {
        const char* name;
        QString login, password;
        const char* expectedUser;
    };
    // First case logs in with the server's own account. The second leaves the login empty, which
    // yields "USER anonymous" even though a password was typed, and the typed password is still
    // stored.
    const QList<Case> cases{{"user", PyFtpServer::userName, PyFtpServer::password, "USER reader"},
                            {"anonymous, typed password ignored", "", "typed", "USER anonymous"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so the check at 147 proves this round wrote ftpHostName.
        SettingsStore::standard().remove("ftpHostName");
        // USER commands counted beforehand, so the check at 155 sees exactly one new login for
        // this round.
        const int usersBefore = int(server.commands().filter("USER ").size());
        // QPointer because a passing test pops the form and it may already be deleted; the check
        // at 145 accepts either outcome.
        QPointer<FTPSettingViewController> form = open();
        fill(form, {"Office", server.hostText(), c.login, c.password});
        done(form);
        EXPECT_EQ(alertTexts(), kConnected);
        EXPECT_TRUE(form.isNull() || nav().topViewController() != form) << "the form is popped";
        EXPECT_TRUE(SettingsStore::standard().boolForKey("ftpSuccess"));
        EXPECT_EQ(SettingsStore::standard().stringForKey("ftpHostName"), ownerOfListing());
        EXPECT_EQ(SettingsStore::standard().stringForKey("ftpTitle"), "Office");
        EXPECT_EQ(SettingsStore::standard().stringForKey("ftpHost"), server.hostText());
        EXPECT_EQ(SettingsStore::standard().stringForKey("ftpUserName"), c.login);
        EXPECT_EQ(fnd::Keychain::stringForKey("ftpPassword"), c.password);
        EXPECT_FALSE(settingsFileText().contains(c.password))
            << "the password is only in the credential store";
        const QStringList users = server.commands().filter("USER ");
        ASSERT_EQ(users.size(), usersBefore + 1);
        EXPECT_EQ(users.last(), c.expectedUser);
        EXPECT_TRUE(log.contains("status-")) << log.join("\n").toStdString();
        // Dismissing the alert and flushing deferred deletes lets the next round's open() start
        // with no alert and no popped form still alive.
        ui::AlertView::dismissAll();
        UiDriver::flushDeletes();
    }
    // Over both rounds, no captured log line may contain either password.
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(PyFtpServer::password) || line.contains("typed"));
}

TEST_F(FtpSettingScreenTest, AFailedTestKeepsTheFormAndMarksTheServerUntested) {
    // A passing test first, then the wrong password.
    FTPSettingViewController* form = open();
    // The first, passing run saves host, login and password, so the reopened form already holds
    // them and only field 4 needs changing.
    fill(form, {"", server.hostText(), PyFtpServer::userName, PyFtpServer::password});
    done(form);
    ASSERT_TRUE(SettingsStore::standard().boolForKey("ftpSuccess"));
    ui::AlertView::dismissAll();
    UiDriver::flushDeletes();

    form = open();
    type(form, 4, "wrong");
    done(form);
    EXPECT_EQ(alertTexts(), kUnreachable);
    EXPECT_EQ(nav().topViewController(), form);
    EXPECT_EQ(form->textFieldWithTag(4)->text(), "wrong");
    // The form's status holds the failure text, and the log records the same text behind a
    // "status-" prefix.
    EXPECT_EQ(form->status(), "Stream open error");
    EXPECT_FALSE(SettingsStore::standard().boolForKey("ftpSuccess"));
    EXPECT_EQ(fnd::Keychain::stringForKey("ftpPassword"), "wrong") << "values are saved before the result";
    EXPECT_TRUE(log.contains("status-Stream open error"));
    ui::AlertView::dismissAll();

    // A host of blanks forms no address.
    type(form, 2, "   ");
    // A blank host gives status "Invalid URL" but the same unreachable alert as a wrong password.
    done(form);
    EXPECT_EQ(alertTexts(), kUnreachable);
    EXPECT_EQ(form->status(), "Invalid URL");
}

// The "empty" folder's listing has no entry to take an owner from, so the earlier ftpHostName
// survives even though the test counts as passed.
TEST_F(FtpSettingScreenTest, AnEmptyFolderKeepsTheLastDisplayName) {
    SettingsStore::standard().setString("ftpHostName", "earlier");
    FTPSettingViewController* form = open();
    fill(form, {"", server.hostText("empty"), PyFtpServer::userName, PyFtpServer::password});
    done(form);
    EXPECT_EQ(alertTexts(), kConnected);
    EXPECT_TRUE(SettingsStore::standard().boolForKey("ftpSuccess"));
    EXPECT_EQ(SettingsStore::standard().stringForKey("ftpHostName"), "earlier");
}

TEST_F(FtpSettingScreenTest, LeavingMidTestRecordsNoOutcome) {
    // A server that accepts and never greets.
    QTcpServer silent;
    // Listens on loopback with a port the OS chooses. Nothing ever answers, so the form stays
    // receiving until it is left.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // A passed flag together with the real host; typing a different host and starting a test must
    // clear the flag before any result, as the check at 216 shows.
    SettingsStore::standard().setBool("ftpSuccess", true);
    SettingsStore::standard().setString("ftpHost", server.hostText());
    QPointer<FTPSettingViewController> form = open();
    type(form, 2, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    form->checkFTPSetting();
    TestClock::runPending();
    ASSERT_TRUE(form->isReceiving());
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Establishing Connection");
    // Changed values are untested until a test passes.
    EXPECT_FALSE(SettingsStore::standard().boolForKey("ftpSuccess"));
    // Back pops the form mid-test, and flushDeletes destroys it, so the QPointer turns null.
    ASSERT_TRUE(driver().tapBack());
    UiDriver::flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    QCoreApplication::processEvents(); // events still queued for the closed stream go nowhere
    EXPECT_EQ(UiDriver::alert(), nullptr);
    // No "status-" line was logged, so the abandoned test recorded no outcome.
    EXPECT_FALSE(log.join("\n").contains("status-"));
}

// The first alert appears while the password is loaded on open. The second comes when saving fails
// on Done, and then the test is not marked passed and the form stays.
TEST_F(FtpSettingScreenTest, AStoreThatCannotBeReachedIsReported) {
    auto memory = std::make_shared<MemoryCredentialBackend>();
    memory->unavailable = true;
    fnd::Keychain::setBackend(memory);
    FTPSettingViewController* form = open();
    EXPECT_EQ(alertTexts().value(1), "The credential store is not available.");
    ui::AlertView::dismissAll();
    fill(form, {"", server.hostText(), PyFtpServer::userName, PyFtpServer::password});
    done(form);
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_TRUE(UiDriver::alert()->message().contains("The password could not be saved."));
    EXPECT_FALSE(SettingsStore::standard().boolForKey("ftpSuccess"));
    EXPECT_EQ(nav().topViewController(), form);
    EXPECT_FALSE(settingsFileText().contains(PyFtpServer::password));
}

// holdAnswers keeps the backend's replies back until answerHeld, so the form opens with its
// password field still empty.
TEST_F(FtpSettingScreenTest, DoneBeforeTheSavedPasswordArrivesKeepsIt) {
    auto memory = std::make_shared<MemoryCredentialBackend>();
    memory->items.insert("ftpPassword", PyFtpServer::password);
    fnd::Keychain::setBackend(memory);
    SettingsStore::standard().setString("ftpHost", server.hostText());
    SettingsStore::standard().setString("ftpUserName", PyFtpServer::userName);
    memory->holdAnswers = true;
    nav().pushViewController(std::make_unique<FTPSettingViewController>(), false);
    auto* form = qobject_cast<FTPSettingViewController*>(nav().topViewController());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->textFieldWithTag(4)->text(), "") << "the password has not arrived";

    // "Done" at once: nothing is saved or sent until the stored password is known.
    form->checkFTPSetting();
    // The busy panel shows, but no stream is open yet, and the stored password was not overwritten
    // by the empty field.
    TestClock::runPending();
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Establishing Connection");
    EXPECT_FALSE(form->isReceiving());
    EXPECT_EQ(memory->items.value("ftpPassword"), PyFtpServer::password);
    // Releasing the answer fills the password. The deferred test then logs in as reader and leaves
    // the stored item in place.
    memory->answerHeld();
    TestClock::runPending();
    ASSERT_TRUE(QTest::qWaitFor([] { return !DisplayProbe::busyPanelShowing(); }, kWaitMs));
    EXPECT_EQ(alertTexts(), kConnected);
    EXPECT_EQ(memory->items.value("ftpPassword"), PyFtpServer::password) << "kept, not deleted";
    EXPECT_TRUE(server.commands().contains("USER reader"));
}
