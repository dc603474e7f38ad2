/*
 * Drives the desktop mail compose sheet end to end, with a fake xdg-email program standing in for
 * the mail program. The fixture shows a window over a root view controller. DesktopMailComposer
 * then presents a MailComposeViewController sheet, and its callback records every result and the
 * last error. The tests cover how the sheet is presented, the one-sheet-at-a-time rule, and how
 * fields and attachments reach the program through owner-only staging folders. They also cover how
 * failures are reported, how long staged files are kept, HTML bodies, and the order of sheets
 * under a passcode lock.
 */
#include "mail/MailComposer.h"

#include "foundation/FileOps.h"
#include "foundation/HandOverProcess.h"
#include "foundation/Paths.h"
#include "mail/MailComposeViewController.h"
#include "mail/MailStaging.h"
#include "mail/MailText.h"
#include "support/FakeProgram.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using mail::DesktopMailComposer;
using mail::MailComposeResult;
using mail::MailComposeViewController;

namespace {
// The mail program: notes its arguments, keeps a copy of each attachment with the modes it
// found, then ends with `status` (after `release` appears in its folder when told to hold).
QByteArray mailProgram(int status, const QByteArray& says = {}, bool hold = false) {
    // Empties the args file, then writes each argument on its own line. Each argument after
    // --attach is copied into got, its folder's mode overwrites folder-mode, and its own mode is
    // appended to file-modes.
    QByteArray script = R"sh(out="$FAKE_OUT"
: > "$out/args"
for a in "$@"; do printf '%s\n' "$a" >> "$out/args"; done
prev=
for a in "$@"; do
  if [ "$prev" = "--attach" ]; then
    mkdir -p "$out/got"; cp "$a" "$out/got/"
    stat -c '%a' "$(dirname "$a")" > "$out/folder-mode"
    stat -c '%a' "$a" >> "$out/file-modes"
  fi
  prev="$a"
done
)sh";
    // Polls every 0.05 s, so the test decides when the program ends by creating the release file.
    if (hold)
        script += "while [ ! -e \"$out/release\" ]; do sleep 0.05; done\n";
    // The message is put in single quotes, so it must not contain a single quote itself.
    if (!says.isEmpty())
        script += "echo '" + says + "' >&2\n";
    return script + "exit " + QByteArray::number(status);
}
} // namespace

class MailComposeSheetTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_unique<ui::Window>();
        window->setRootViewController(&root);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // compose refuses a second sheet while one is open, so a sheet a test left open is
        // cancelled here.
        if (auto* sheet = qobject_cast<MailComposeViewController*>(DesktopMailComposer::currentSheet()))
            sheet->cancel();
        // Deferred deletions run before the window goes, so nothing deleted later still refers to
        // it.
        UiDriver::flushDeletes();
        window.reset();
        UiTest::TearDown();
    }
    MailComposeViewController* compose() { return compose(sample()); }
    MailComposeViewController* compose(const mail::MailMessage& message) {
        // Results are appended in order, while error keeps only the last message given.
        composer.compose(message, [this](MailComposeResult r, const QString& e) {
            results << r;
            error = e;
        });
        // Gives nullptr if no sheet was shown or the current sheet is of another class.
        return qobject_cast<MailComposeViewController*>(DesktopMailComposer::currentSheet());
    }
    mail::MailMessage sample() const {
        mail::MailMessage message;
        // Each call rewrites the 2048-byte file. The second attachment lives only in memory, is 2
        // bytes long and has a bare "application/" type.
        const QString onDisk = makeFile(home() + "/Documents/Report.pdf", QByteArray(2048, 'x'));
        message.attachments << mail::MailAttachment{{}, "application/pdf", "Report.pdf", onDisk}
                            << mail::MailAttachment{QByteArray("hi"), "application/", "README"};
        return message;
    }
    static QStringList lines(const QString& path) {
        return QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts);
    }
    static QStringList stagingFolders() {
        // Hidden is included so that staging folders are listed whatever their attributes.
        return QDir(fnd::Paths::tmp()).entryList({"mail-*"}, QDir::Dirs | QDir::Hidden);
    }
    // Waits for the real mail program to have answered and the sheet to have acted on it.
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

    std::unique_ptr<ui::Window> window;
    ui::ViewController root;
    DesktopMailComposer composer;
    QList<MailComposeResult> results;
    QString error;
};

TEST_F(MailComposeSheetTest, TheSheetIsAModalFormSheetOfTheAppWindowWithTheBarLook) {
    MailComposeViewController* sheet = compose();
    ASSERT_NE(sheet, nullptr);
    ui::NavigationController* nav = sheet->navigationController();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(window->modalChain().last(), nav) << "presented modally over the window's screens";
    EXPECT_EQ(nav->presentingViewController(), &root);
    EXPECT_EQ(nav->effectivePresentationStyle(), ui::ViewController::PresentationStyle::FormSheet);
    EXPECT_EQ(sheet->view()->window(), window.get()) << "inside the app window, not a window of its own";
    EXPECT_FALSE(nav->navigationBar()->backgroundImage().isNone());
    EXPECT_EQ(nav->navigationBar()->tintColor(), ui::Color::tint());
    // 2048 bytes is shown as 2.00 KiB, and a size under one KiB is shown in bytes.
    EXPECT_EQ(sheet->attachmentList()->item(0)->text(), "Report.pdf (2.00 KiB)");
    EXPECT_EQ(sheet->attachmentList()->item(1)->text(), "README (2 bytes)");

    // One at a time: a second message is refused and the first keeps what was typed.
    sheet->bodyView()->setText("half written");
    QString second;
    // The refusal comes through this call's own callback, not the fixture's, so results stays
    // empty.
    composer.compose(sample(), [&second](MailComposeResult r, const QString& e) {
        EXPECT_EQ(r, MailComposeResult::Failed);
        second = e;
    });
    EXPECT_TRUE(second.contains("Another message")) << second.toStdString();
    EXPECT_EQ(DesktopMailComposer::currentSheet(), sheet);
    EXPECT_EQ(sheet->bodyView()->text(), "half written");
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(MailComposeSheetTest, SendHandsTheMessageOverFromAnOwnerOnlyStagingKeptForTheRunningMailProgram) {
    FakeProgram program("xdg-email", mailProgram(0));
    MailComposeViewController* sheet = compose();
    // The address starting with "--" must still reach the program after its own --to, not as an
    // option.
    sheet->toField()->setText("a@example.org, --b@example.org");
    sheet->subjectField()->setText("Files");
    sheet->bodyView()->setText("See attached.");
    sheet->sendButton()->tap();
    EXPECT_FALSE(sheet->sendButton()->isEnabled()) << "no second send while the first is on its way";

    ASSERT_TRUE(waitFor([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, QList<MailComposeResult>({MailComposeResult::Sent}));
    // The sheet is deleted later, so currentSheet only becomes nullptr after deferred deletions
    // run.
    UiDriver::flushDeletes();
    EXPECT_EQ(DesktopMailComposer::currentSheet(), nullptr);
    const QStringList args = lines(program.out() + "/args");
    // mid with no length runs to the end, so the --to pairs must be the last arguments.
    EXPECT_EQ(args.mid(args.indexOf("--to")),
              QStringList({"--to", "a@example.org", "--to", "--b@example.org"}));
    EXPECT_EQ(args.mid(args.indexOf("--subject"), 2), QStringList({"--subject", "Files"}));
    EXPECT_EQ(args.mid(args.indexOf("--body"), 2), QStringList({"--body", "See attached."}));
    EXPECT_EQ(readFile(program.out() + "/got/Report.pdf"), QByteArray(2048, 'x'));
    EXPECT_EQ(readFile(program.out() + "/got/README"), "hi");
    // 700 for the folder and 600 for both files: only the owner can read what is staged.
    EXPECT_EQ(lines(program.out() + "/folder-mode"), QStringList({"700"}));
    EXPECT_EQ(lines(program.out() + "/file-modes"), QStringList({"600", "600"}));

    // A program that ended at once passed the files' names to a mail program already running,
    // which reads them later: they stay until the next launch clears them.
    QTest::qWait(100);
    // The program has already exited, but the folder is still there after 100 ms.
    EXPECT_EQ(stagingFolders().size(), 1);
}

TEST_F(MailComposeSheetTest, AFailingMailProgramIsToldAndNothingTypedIsLost) {
    FakeProgram program("xdg-email", mailProgram(3, "no mail client configured"));
    MailComposeViewController* sheet = compose();
    sheet->bodyView()->setText("Keep me");
    sheet->sendButton()->tap();
    // Waits for both the problem text and the removal of the staging folder. The folder is only
    // removed after the program's failure has been handled.
    ASSERT_TRUE(waitFor([&] { return !sheet->problem().isEmpty() && stagingFolders().isEmpty(); }));
    EXPECT_TRUE(sheet->problem().contains("ended with status 3: no mail client configured"))
        << sheet->problem().toStdString();
    EXPECT_TRUE(results.isEmpty()) << "not closed as if sent";
    EXPECT_EQ(DesktopMailComposer::currentSheet(), sheet);
    EXPECT_EQ(sheet->bodyView()->text(), "Keep me");
    EXPECT_TRUE(sheet->sendButton()->isEnabled()) << "it can be tried again";

    // An attachment that went away in the meantime is told too, and nothing is staged.
    QFile::remove(home() + "/Documents/Report.pdf");
    // This time the missing attachment is reported without the program being run and without a
    // folder being staged.
    sheet->sendButton()->tap();
    ASSERT_TRUE(waitFor([&] { return sheet->problem().contains("Report.pdf"); }));
    EXPECT_TRUE(stagingFolders().isEmpty());

    sheet->cancelButton()->tap();
    // Cancelling after a failure reports Failed once, with the last problem as the error.
    EXPECT_EQ(results, QList<MailComposeResult>({MailComposeResult::Failed}));
    EXPECT_TRUE(error.contains("Report.pdf")) << error.toStdString();
}

TEST_F(MailComposeSheetTest, AProgramThatStaysOpenHasTheMessageAndItsFilesGoWhenItEnds) {
    FakeProgram program("xdg-email", mailProgram(0, {}, true));
    MailComposeViewController* sheet = compose();
    sheet->sendButton()->tap();
    // folder-mode appears once the attachments are copied, so the program is now waiting for
    // release.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(program.out() + "/folder-mode"); }));
    EXPECT_TRUE(results.isEmpty());
    // After the hand-over grace period on the test clock, the message counts as sent even though
    // the program is still running.
    TestClock::advance(fnd::HandOverProcess::kGrace);
    EXPECT_EQ(results, QList<MailComposeResult>({MailComposeResult::Sent}));
    EXPECT_EQ(stagingFolders().size(), 1) << "the mail program still reads them";

    // Creating release lets the script exit, and its staging folder is removed once it has ended.
    makeFile(program.out() + "/release", QByteArray());
    EXPECT_TRUE(waitFor([] { return stagingFolders().isEmpty(); }));
}

TEST_F(MailComposeSheetTest, LeftoversOfAnEarlierRunAreRemoved) {
    // mail-old matches the staging pattern; keep does not, so it must survive.
    makeFile(fnd::Paths::tmp() + "/mail-old/Report.pdf", QByteArray("x"));
    makeFile(fnd::Paths::tmp() + "/keep/other", QByteArray("y"));
    mail::MailStaging::removeLeftovers();
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_TRUE(QFile::exists(fnd::Paths::tmp() + "/keep/other"));
}

TEST_F(MailComposeSheetTest, AnHtmlBodyIsWrittenAndSentAsPlainTextWithItsLinks) {
    struct Case {
        QString html, text;
    };
    // Newlines collapse to spaces, entities are decoded, and link text is followed by its URL in
    // parentheses unless the two are the same. Paragraphs and br tags become newlines.
    const QList<Case> cases = {
        {"Quarry Desk\nGet it <a href=\"https://example.org/app?a=1&amp;b=2\">File</a>",
         "Quarry Desk Get it File (https://example.org/app?a=1&b=2)"},
        {"<p>One</p><p>Two<br>Three</p>", "One\nTwo\nThree"},
        {"Go to <A HREF='https://x.example'>https://x.example</A> &lt;now&gt;",
         "Go to https://x.example <now>"},
        {"plain words", "plain words"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mail::MailText::fromHtml(c.html), c.text) << c.html.toStdString();

    mail::MailMessage message;
    message.body = cases[0].html;
    // With isHTML set, the sheet shows the converted text rather than the markup.
    message.isHTML = true;
    MailComposeViewController* sheet = compose(message);
    EXPECT_EQ(sheet->bodyView()->text(), cases[0].text);
}

TEST_F(MailComposeSheetTest, UnderThePasscodeLockOnlyTheLocksOwnMailShowsAtOnce) {
    ui::ViewController lock;
    lock.setLocksWindow(true);
    ASSERT_TRUE(window->presentAboveAll(&lock, false));
    ASSERT_TRUE(window->isLocked());

    // The lock's recovery mail shows over it.
    composer.composeFrom(&lock, sample(), {});
    // The sheet exists at once and is presented by the lock itself.
    ui::ViewController* sheet = DesktopMailComposer::currentSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(window->modalChain().last(), sheet->navigationController());
    EXPECT_EQ(sheet->navigationController()->presentingViewController(), &lock);
    qobject_cast<MailComposeViewController*>(sheet)->cancel();
    UiDriver::flushDeletes();
    ASSERT_EQ(DesktopMailComposer::currentSheet(), nullptr);

    // Asked from below the lock: it waits for the lock to go.
    composer.composeFrom(&root, sample(), {});
    // The sheet already counts as current, but the lock stays on top of the modal chain.
    ui::ViewController* held = DesktopMailComposer::currentSheet();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(window->modalChain().last(), &lock);
    // Dismissing the lock is what presents the waiting sheet.
    lock.dismissViewControllerAnimated(false);
    UiDriver::flushDeletes();
    EXPECT_EQ(window->modalChain().last(), held->navigationController());
}
