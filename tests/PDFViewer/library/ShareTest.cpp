/*
 * Tests how the library list shares files: mailing a selection as attachments, the 25 MB cap,
 * mailing a folder as a temporary zip, the Open-in menu that hands a file to the desktop, and
 * where the mail sheet appears. The fixture installs RecordingComposer as the shared mail composer
 * and a lambda as the URL opener that only collects local paths. It installs both before launch,
 * so the launched application uses them. RecordingComposer keeps each message with its file
 * attachments read into bytes. It holds the finish callback until a test calls answer, and that is
 * the point at which the list cleans up after mail.
 */
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/UrlOpener.h"
#include "library/MTViewController.h"
#include "mail/MailComposeViewController.h"
#include "mail/MailComposer.h"
#include "pdf/PdfViewScreen.h"
#include "preview/DesktopHandoff.h"
#include "preview/QLPreviewController.h"
#include "shared/PdfPasswordBox.h"
#include "support/AppHarness.h"
#include "support/FakeProgram.h"
#include "support/PdfFixtures.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <utility>

using fnd::FileOps;
using fnd::Paths;

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty string.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps each message and lets the test answer it.
class RecordingComposer : public mail::MailComposer {
  public:
    bool canSend = true;
    QList<mail::MailMessage> messages;
    Finished finish;
    bool canSendMail() const override { return canSend; }
    // The bytes of attachments given as files are read here, as the mail program would.
    void compose(const mail::MailMessage& message, Finished finished) override {
        // The message is copied and attachments are read while composing. A folder's temporary
        // archive is removed once mail finishes, so its bytes must be captured now.
        mail::MailMessage read = message;
        for (auto& a : read.attachments)
            if (!a.path.isEmpty())
                a.data = bytes(a.path);
        messages << read;
        finish = std::move(finished);
    }
    void answer(mail::MailComposeResult result) {
        // std::exchange empties the stored callback before it runs, so a second answer, or an
        // answer with nothing pending, does nothing.
        if (auto f = std::exchange(finish, {}))
            f(result, {});
    }
};

} // namespace

class ShareTest : public AppTest {
  protected:
    void SetUp() override {
        // Both replacements go in before launch, and documents is read only after launch.
        AppTest::SetUp();
        mail::MailComposer::setShared(&composer);
        fnd::UrlOpener::setOpener([this](const QUrl& url) {
            handedOut << url.toLocalFile();
            return true;
        });
        launch();
        docs = Paths::documents();
    }
    MTViewController& list() const { return *topList(); }
    void relist() { list().getAlltheFilesAndFolderFromDirectory(); }
    void select(const QStringList& names) {
        relist();
        // Edit mode is entered after the relist, so every tap selects a row instead of opening it.
        list().Editing();
        for (const QString& name : names)
            UiDriver::tapRow(*list().table(), rowOf(list(), name));
    }
    void swipeRow(const QString& name) {
        ui::TableView& table = *list().table();
        // The row's content-space centre is shifted by the scroll offset into viewport coordinates
        // before swiping.
        list().swipeRecognizers().last()->swipe(table.rectForRowAtIndexPath(rowOf(list(), name)).center() -
                                                    table.contentOffset(),
                                                ui::SwipeGestureRecognizer::Left);
    }
    static QStringList alertMessages() {
        QStringList out;
        for (ui::AlertView* a : ui::AlertView::visibleAlerts())
            out << a->title() + " / " + a->message();
        return out;
    }
    // Private folders holding mail archives that are still there.
    static int mailArchivesLeft() {
        const QString root = Paths::tmp() + "/Mail";
        // When the Mail folder under tmp does not exist, this counts 0 rather than failing.
        return QDir(root).exists() ? FileOps::entryCount(root) : 0;
    }

    RecordingComposer composer;
    QStringList handedOut;
    QString docs;
};

TEST_F(ShareTest, SelectedFilesGoAsAttachmentsTypedByTheirExtension) {
    makeFile(docs + "/Report.pdf", QByteArray("%PDF-1.4 report"));
    makeFile(docs + "/photo.jpg", QByteArray("jpeg bytes"));
    makeFile(docs + "/README", QByteArray("plain"));
    select({"Report.pdf", "photo.jpg", "README"});
    list().mailButton()->tap();

    ASSERT_EQ(composer.messages.size(), 1);
    const mail::MailMessage& m = composer.messages.first();
    EXPECT_TRUE(m.subject.isEmpty());
    EXPECT_TRUE(m.toRecipients.isEmpty());
    EXPECT_TRUE(m.body.isEmpty());
    EXPECT_FALSE(m.isHTML);
    QMap<QString, std::pair<QString, QByteArray>> got;
    for (const auto& a : m.attachments)
        got[a.fileName] = {a.mimeType, a.data};
    // The MIME type is "application/" plus the extension. README has no extension and gets
    // "application/" alone.
    EXPECT_EQ(got.size(), 3);
    EXPECT_EQ(got["Report.pdf"], std::make_pair(QString("application/pdf"), QByteArray("%PDF-1.4 report")));
    EXPECT_EQ(got["photo.jpg"], std::make_pair(QString("application/jpg"), QByteArray("jpeg bytes")));
    EXPECT_EQ(got["README"], std::make_pair(QString("application/"), QByteArray("plain")));
    // The selection is cleared and edit mode left as soon as the sheet is composed, before any
    // answer.
    EXPECT_TRUE(list().selection().isEmpty());
    EXPECT_FALSE(list().inEditMode()) << "mailing leaves edit mode";

    composer.answer(mail::MailComposeResult::Sent);
    EXPECT_TRUE(list().listToolbar()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(docs + "/Report.pdf")) << "the mailed files stay";
}

TEST_F(ShareTest, TwentyFiveMegabytesIsTheLimit) {
    constexpr qint64 MB = 1048576;
    struct Case {
        QList<qint64> sizes;
        bool composed;
    };
    // With MB as 1048576, 20+6 MB is refused while exactly 25 MB, alone or as 20+5, is accepted.
    // The sizes are summed and compared, and equal to the limit passes.
    const QList<Case> cases = {{{20 * MB, 6 * MB}, false}, {{25 * MB}, true}, {{20 * MB, 5 * MB}, true}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so files from earlier cases never count towards the
        // total.
        const QString folder = makeFolder(docs + QString("/case%1").arg(++n));
        QStringList names;
        for (int i = 0; i < c.sizes.size(); ++i) {
            names << QString("f%1.bin").arg(i);
            makeFile(folder + "/" + names.last(), c.sizes[i]);
        }
        composer.messages.clear();
        list().setCurrentPath(folder);
        list().setSelection(names);
        list().EmalBtnClicked();
        EXPECT_EQ(composer.messages.size(), c.composed ? 1 : 0) << n;
        EXPECT_EQ(alertMessages(), c.composed
                                       ? QStringList()
                                       : QStringList({"Attention! / Email size must be less than 25 MB."}))
            << n;
        ui::AlertView::dismissAll();
        // Releases any pending callback so the next case starts with the composer idle. When
        // nothing was composed, this does nothing.
        composer.answer(mail::MailComposeResult::Cancelled);
    }
}

TEST_F(ShareTest, AFolderIsMailedAsAZipThatGoesAwayAfterwards) {
    makeFile(docs + "/Work/plan.txt", QByteArray("plan"));
    // A Work.zip of the user's own already sits in the library, so the test can show that the mail
    // archive is built elsewhere.
    makeFile(docs + "/Work.zip", QByteArray("the user's own archive"));
    for (auto result : {mail::MailComposeResult::Sent, mail::MailComposeResult::Cancelled,
                        mail::MailComposeResult::Failed}) {
        composer.messages.clear();
        relist();
        swipeRow("Work");
        list().swipeMailButton()->tap();
        TestClock::advance(1);
        ASSERT_EQ(composer.messages.size(), 1);
        const auto& attachments = composer.messages.first().attachments;
        ASSERT_EQ(attachments.size(), 1);
        EXPECT_EQ(attachments[0].fileName, "Work.zip");
        EXPECT_EQ(attachments[0].mimeType, "application/zip");
        // The attachment starts with the zip local-header signature and contains the entry name,
        // so it is a real archive of the folder.
        EXPECT_TRUE(attachments[0].data.startsWith("PK\x03\x04"));
        EXPECT_TRUE(attachments[0].data.contains("plan.txt"));
        EXPECT_EQ(mailArchivesLeft(), 1);

        composer.answer(result);
        // The temporary archive goes away whether the mail was sent, cancelled or failed.
        EXPECT_EQ(mailArchivesLeft(), 0);
        EXPECT_FALSE(list().isMailingFolder());
        EXPECT_TRUE(list().tempZipPath().isEmpty());
        EXPECT_EQ(bytes(docs + "/Work.zip"), "the user's own archive");
    }
}

TEST_F(ShareTest, WithoutMailTheArchiveGoesAndTheSelectionStays) {
    makeFile(docs + "/Work/plan.txt", QByteArray("plan"));
    makeFile(docs + "/a.txt", QByteArray("a"));
    // With mail unavailable, the selection is kept. A folder's archive is still removed, and no
    // alert is shown.
    composer.canSend = false;

    select({"a.txt"});
    list().mailButton()->tap();
    EXPECT_TRUE(composer.messages.isEmpty());
    EXPECT_EQ(list().selection(), QStringList({"a.txt"}));

    relist();
    swipeRow("Work");
    list().swipeMailButton()->tap();
    TestClock::advance(1);
    EXPECT_TRUE(composer.messages.isEmpty());
    EXPECT_EQ(mailArchivesLeft(), 0);
    EXPECT_FALSE(list().isMailingFolder());
    EXPECT_TRUE(alertMessages().isEmpty());
}

TEST_F(ShareTest, AFolderOverTheLimitIsRefusedAndItsArchiveRemoved) {
    makeFolder(docs + "/Big");
    {
        // Random bytes do not compress: the archive stays above the limit.
        QFile f(docs + "/Big/noise.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray block(1048576, Qt::Uninitialized);
        // A linear congruential step fills each byte from the top byte of the state. The 26 blocks
        // of 1048576 bytes give 26 MB, which compresses too little to get under the limit.
        quint32 x = 12345;
        for (int mb = 0; mb < 26; ++mb) {
            for (char& c : block) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
            f.write(block);
        }
    }
    relist();
    swipeRow("Big");
    list().swipeMailButton()->tap();
    // After one second the archive has been built, measured against the limit, refused and
    // deleted.
    TestClock::advance(1);
    EXPECT_TRUE(composer.messages.isEmpty());
    EXPECT_EQ(alertMessages(), QStringList({"Attention! / Email size must be less than 25 MB."}));
    EXPECT_EQ(mailArchivesLeft(), 0);
    EXPECT_FALSE(list().isMailingFolder());
}

TEST_F(ShareTest, OpenInHandsTheFileOverOnlyWhenTheUserPicksIt) {
    makeFile(docs + "/Report.pdf", QByteArray("%PDF"));
    select({"Report.pdf"});
    ASSERT_TRUE(list().openInButton()->isEnabled());
    list().openInButton()->tap();
    ASSERT_TRUE(list().openInMenu());
    ui::ActionSheet& menu = *list().openInMenu();
    EXPECT_TRUE(menu.isVisible());
    // The menu only offers the hand-over. Nothing reaches the opener until "Open With…" is picked,
    // and cancelling hands nothing over.
    EXPECT_TRUE(menu.buttonTitles().contains("Open With…"));
    EXPECT_TRUE(handedOut.isEmpty());
    EXPECT_TRUE(
        UiDriver::screenshot(*delegate->window, QDir::currentPath() + "/screenshots/open-in-menu-ipad.png"));
    menu.clickButtonAtIndex(menu.cancelButtonIndex());
    EXPECT_TRUE(handedOut.isEmpty());

    list().openInButton()->tap();
    ui::ActionSheet& again = *list().openInMenu();
    again.clickButtonAtIndex(again.buttonTitles().indexOf("Open With…"));
    EXPECT_EQ(handedOut, QStringList({docs + "/Report.pdf"}));

    // Nothing selected: no menu, nothing handed over.
    list().setSelection({});
    // QPointer tracks the last menu. With no selection the call leaves that pointer as it was and
    // shows no sheet.
    const QPointer<ui::ActionSheet> last = list().openInMenu();
    list().openDocinOtherApp(list().openInButton());
    EXPECT_EQ(list().openInMenu(), last.data());
    EXPECT_EQ(UiDriver::actionSheet(), nullptr);
}

TEST_F(ShareTest, AHandOverTheDesktopRefusesIsToldWithItsReason) {
    makeFile(docs + "/Plan.odt", QByteArray("plan"));
    fnd::UrlOpener::setOpener({}); // the desktop's own opener, faked first on PATH
    select({"Plan.odt"});
    const auto openWith = [&] {
        list().openInButton()->tap();
        ui::ActionSheet& menu = *list().openInMenu();
        menu.clickButtonAtIndex(menu.buttonTitles().indexOf("Open With…"));
    };
    {
        // The fake opener writes a reason to stderr and exits with 4. The alert quotes the file
        // name in double quotes, followed by the status and that reason.
        FakeProgram opener("xdg-open", "echo 'no application is set up for this file' >&2; exit 4");
        openWith();
        // The hand-over runs outside the event loop's direct path, so the test waits up to 20 s
        // for the alert.
        ASSERT_TRUE(QTest::qWaitFor([] { return UiDriver::alert() != nullptr; }, 20000));
        EXPECT_EQ(UiDriver::alert()->title(), "Not Opened");
        EXPECT_TRUE(UiDriver::alert()->message().contains("\"Plan.odt\""));
        EXPECT_TRUE(UiDriver::alert()->message().contains("ended with status 4: no application is set up"))
            << UiDriver::alert()->message().toStdString();
        UiDriver::tapAlert(0);
    }
    // The second fake writes its first argument to a file, which shows the exact path that was
    // handed over.
    FakeProgram opener("xdg-open", "echo \"$1\" > \"$FAKE_OUT/opened\"");
    openWith();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opener.out() + "/opened"); }, 20000));
    // A short wait gives any late alert time to appear before the test checks that none did.
    QTest::qWait(100);
    EXPECT_EQ(UiDriver::alert(), nullptr) << "a hand-over that worked says nothing";
    EXPECT_EQ(QString::fromUtf8(bytes(opener.out() + "/opened")).trimmed(), docs + "/Plan.odt");
}

TEST_F(ShareTest, TheMailSheetIsAModalSheetOfTheWindowOnEveryDevice) {
    // Clearing the shared composer makes the list use the application's own mail sheet.
    mail::MailComposer::setShared(nullptr); // the application's own sheet
    for (const ShotDevice& device : shotDevices()) {
        relaunchOn(device);
        // Documents is read again after each relaunch, so files are made under that launch's path.
        docs = Paths::documents();
        makeFile(docs + "/Report.pdf", QByteArray(3000, 'r'));
        select({"Report.pdf"});
        list().mailButton()->tap();
        ui::ViewController* sheet = mail::DesktopMailComposer::currentSheet();
        ASSERT_NE(sheet, nullptr);
        // The sheet sits in its own navigation controller, on top of the modal stack, inside the
        // delegate's window.
        EXPECT_EQ(driver().modalStack().last(), sheet->navigationController());
        EXPECT_EQ(sheet->view()->window(), delegate->window.get());
        shootBothOrientations("mail-sheet-" + device.name);
        qobject_cast<mail::MailComposeViewController*>(sheet)->cancel();
        // Cancelling and flushing deletes removes the sheet, after which the list's toolbar is
        // visible again.
        UiDriver::flushDeletes();
        EXPECT_TRUE(list().listToolbar()->isVisible());
    }
}
