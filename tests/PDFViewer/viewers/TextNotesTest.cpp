/*
 * Exercises the text-note feature through the app harness: the note list opened from the main
 * list's toolbar, the editor it pushes, the name prompt for new notes and the password box in
 * front of the private folder, plus the TextNoteFile reader on its own. The fixture launches the
 * app with an in-memory credential backend and the C locale. Its helpers find the list anywhere on
 * the navigation stack, wait for its background listing, tap rows by their shown name and drive
 * the editor and prompt. Tests create their files under the documents folder before they open the
 * list, because the list is built when it comes into view.
 */
#include "common/RecoveryCode.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/PdfPasswordBox.h"
#include "support/AppHarness.h"
#include "support/DisplayProbe.h"
#include "support/FileSizeLimit.h"
#include "support/MemoryCredentialBackend.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "viewers/TextFileListViewController.h"
#include "viewers/TextFileViewController.h"
#include "viewers/TextNoteFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gmock/gmock.h>

using fnd::Localized;
using fnd::Paths;
using ::testing::UnorderedElementsAre;

// Keeps the documents path and a handle to the credential backend it gives the Keychain, so a test
// can later make that same backend unavailable.
class TextNotesTest : public AppTest {
  protected:
    // The backend and the locale are set before launch() so that the app's first screens already
    // use them; docs is read once the base SetUp has run.
    void SetUp() override {
        AppTest::SetUp();
        fnd::Keychain::setBackend(credentials);
        QLocale::setDefault(QLocale::c());
        docs = Paths::documents();
        launch();
    }
    void TearDown() override {
        // The default locale is process-wide and tests change it, so it is reset here for the
        // tests that follow.
        AppTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // The note list as the main list's toolbar opens it.
    TextFileListViewController& openList() {
        // Pushes the list and then blocks on finishListing, so its rows are complete before it
        // returns; EXPECT_NE is used because gtest's ASSERT macros only work in functions that
        // return void.
        rootList().ToolbarButton(MTViewController::TextNotes);
        auto* list = qobject_cast<TextFileListViewController*>(top());
        EXPECT_NE(list, nullptr);
        list->finishListing();
        return *list;
    }
    TextFileListViewController* list() const {
        // Searches the whole stack rather than the top screen, so the list is still found while an
        // editor or prompt sits above it; returns null once it has been popped.
        for (ui::ViewController* screen : nav().viewControllers())
            if (auto* l = qobject_cast<TextFileListViewController*>(screen))
                return l;
        return nullptr;
    }
    // The rows once the walk under way has delivered them.
    QStringList rows() const {
        // Waits first for any walk that the list started on coming back into view, so the rows are
        // never a half-filled table.
        list()->finishListing();
        return UiDriver::rows(*list()->tableFileList);
    }
    // Taps the row whose name is `name`; false when no row shows it.
    bool tapNote(const QString& name) {
        // Compares only the text before the first " | ", so the row "a.txt | Modified:... | Size:0
        // KB >" matches "a.txt"; the index path is section 0, row i.
        const QStringList all = rows();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].section(" | ", 0, 0) == name) {
                UiDriver::tapRow(*list()->tableFileList, {0, i});
                return true;
            }
        return false;
    }
    // editor() and prompt() return null when the top screen is some other kind of controller,
    // which lets tests use them as checks of what is showing.
    TextFileViewController* editor() const { return qobject_cast<TextFileViewController*>(top()); }
    AddNewFolderViewController* prompt() const { return qobject_cast<AddNewFolderViewController*>(top()); }
    ui::ViewController* top() const { return driver().topScreen(); }
    // Sets the whole text at once rather than typing keystrokes, so it replaces whatever the
    // editor held.
    void type(const QString& text) { editor()->txtView->setText(text); }
    void save() { editor()->saveButton()->tap(); }
    void confirmName(const QString& name) {
        prompt()->txtFolderName->setText(name);
        // Done() then runPending: anything Done schedules on the test clock has run before the
        // caller checks alerts or the top screen.
        prompt()->Done();
        TestClock::runPending();
    }
    QString alertTitle() const {
        return UiDriver::alert() ? UiDriver::alert()->title() : QStringLiteral("<none>");
    }

    QString docs;
    // Created per test, so a flag such as unavailable never carries over into the next test.
    std::shared_ptr<MemoryCredentialBackend> credentials = std::make_shared<MemoryCredentialBackend>();
};

TEST_F(TextNotesTest, ListsEveryLowerCaseTxtFileUnderDocumentsWithItsPathSizeAndDate) {
    const QDateTime when(QDate(2025, 6, 3), QTime(9, 0));
    // 1048575 and 1048576 bytes sit either side of 1024 KB: the rows below show the first as "1024
    // KB" and the second as "1.0 MB"; 2048 bytes shows as "2 KB", and 0 bytes as "0 KB".
    makeFile(docs + "/Backup/a.txt", 1048575, when);
    makeFile(docs + "/.Private/d.txt", 1048576, when);
    makeFile(docs + "/Private/legacy.txt", 2048, when);
    makeFile(docs + "/deep/er/still/e.txt", 0, when);
    // The remaining entries must not appear: an upper-case extension, another extension, a name
    // that is only ".txt", a folder named like a note, and a symbolic link.
    makeFile(docs + "/Notes.TXT", 10);
    makeFile(docs + "/report.pdf", 10);
    makeFile(docs + "/.txt", 10);
    makeFolder(docs + "/folder.txt");
    QFile::link(docs + "/Backup/a.txt", docs + "/link.txt");

    TextFileListViewController& notes = openList();
    EXPECT_EQ(notes.title(), Localized::string("list_bartitle"));
    ASSERT_NE(notes.navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(notes.navigationItem().rightBarButtonItem()->systemItem(),
              ui::BarButtonItem::SystemItem::Compose);
    // The hidden .Private folder is listed as "Private/", so it reads like the old Private folder
    // next to it.
    EXPECT_THAT(rows(), UnorderedElementsAre("Backup/a.txt | Modified:Jun 3, 2025 | Size:1024 KB >",
                                             "Private/d.txt | Modified:Jun 3, 2025 | Size:1.0 MB >",
                                             "Private/legacy.txt | Modified:Jun 3, 2025 | Size:2 KB >",
                                             "deep/er/still/e.txt | Modified:Jun 3, 2025 | Size:0 KB >"));
    QStringList stored;
    for (const TextFileEntry& e : notes.arrTextFileList)
        stored << e.FileName;
    EXPECT_TRUE(stored.contains(".Private/d.txt")) << "the record keeps the real relative path";

    // The list is made again each time it comes into view.
    makeFile(docs + "/later.txt", 10);
    ASSERT_TRUE(tapNote("deep/er/still/e.txt"));
    ASSERT_NE(editor(), nullptr);
    ASSERT_TRUE(driver().tapBack());
    // Five rows: the four above plus later.txt, which can only appear if the list was walked again
    // on the way back from the editor.
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(TextNotesTest, DatesFollowTheLocalesMediumStyle) {
    const QDateTime when(QDate(2025, 6, 3), QTime(9, 0));
    makeFile(docs + "/a.txt", 10, when);
    for (const auto& [locale, date] : {std::pair{"de_DE", "03.06.2025"}, std::pair{"en_GB", "3 Jun 2025"},
                                       std::pair{"en_US", "Jun 3, 2025"}}) {
        // Each pass opens a fresh list under the new default locale, and backTo pops it
        // afterwards, so no pass sees dates formatted for the previous locale.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        TextFileListViewController& notes = openList();
        EXPECT_EQ(rows(), QStringList({QStringLiteral("a.txt | Modified:%1 | Size:0 KB >").arg(date)}))
            << locale;
        driver().backTo(rootList());
        // A null list() confirms that the previous list left the stack before the next locale is
        // set.
        EXPECT_EQ(list(), nullptr);
        (void)notes;
    }
}

TEST_F(TextNotesTest, OnAPhoneDateAndSizeKeepToTheirColumnsWhateverTheLocale) {
    // A 480-point phone, the narrowest screen used here, in portrait and then landscape.
    relaunchOn({fnd::DeviceFamily::iPhone, 480, QStringLiteral("iphone")});
    // Over one mebibyte, so the size column shows an MB figure next to a long date.
    makeFile(docs + "/a.txt", 1600000, QDateTime(QDate(2025, 9, 30), QTime(9, 0)));
    // Locales whose medium dates run long.
    for (const char* locale : {"en_US", "pt_BR", "ru_RU"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        openList();
        for (const fnd::Orientation o : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            delegate->window->rotateTo(o);
            // Moves the test clock on by a second, so anything timed by the rotation has run
            // before the screenshot and the geometry checks.
            TestClock::advance(1);
            EXPECT_TRUE(UiDriver::screenshot(
                *delegate->window, QStringLiteral("%1/notes-list-iphone-%2-%3.png")
                                       .arg(screenshotDir(), QString::fromLatin1(locale),
                                            o == fnd::Orientation::Portrait ? "portrait" : "landscape")));
            const QList<ui::TableViewCell*> cells = list()->tableFileList->visibleCells();
            ASSERT_EQ(cells.size(), 1);
            const ui::Label* date = nullptr;
            const ui::Label* size = nullptr;
            // Tells the two labels apart by their text prefix, not by their order or position in
            // the cell.
            for (const ui::Label* label : cells[0]->contentView()->findChildren<ui::Label*>()) {
                if (label->text().startsWith("Modified:"))
                    date = label;
                else if (label->text().startsWith("Size:"))
                    size = label;
            }
            ASSERT_TRUE(date && size) << locale;
            const int width = cells[0]->contentView()->width();
            SCOPED_TRACE(locale + (" " + date->text()).toStdString() + " at width " + std::to_string(width));
            // The date must end left of where the size begins, and the size must end inside the
            // content view's width.
            EXPECT_LT(date->geometry().right(), size->geometry().left());
            EXPECT_LT(size->geometry().right(), width) << "clear of the disclosure mark";
            // Measures the text in the font the label actually fitted, so a label that shrinks its
            // font to fit passes, and text that still overflows its width fails.
            for (const ui::Label* label : {date, size})
                EXPECT_LE(QFontMetricsF(label->fittedFont()).horizontalAdvance(label->text()), label->width())
                    << label->text().toStdString() << " is cut";
        }
        // Back to portrait, so each locale starts from the same orientation.
        delegate->window->rotateTo(fnd::Orientation::Portrait);
        driver().backTo(rootList());
    }
}

TEST_F(TextNotesTest, TheListIsWalkedOffTheGuiThreadAndLeavingCallsItOff) {
    // Forty notes, each in its own folder, so the walk has many directories to go through.
    for (int i = 0; i < 40; ++i)
        makeFile(docs + QStringLiteral("/f%1/n.txt").arg(i), 1);
    // Opens the list by hand rather than through openList, which would wait for the walk before
    // the test could see it running.
    rootList().ToolbarButton(MTViewController::TextNotes);
    auto* notes = qobject_cast<TextFileListViewController*>(top());
    ASSERT_NE(notes, nullptr);
    // The screen is up before the walk has answered; the rows follow.
    EXPECT_TRUE(notes->isListing());
    notes->finishListing();
    EXPECT_FALSE(notes->isListing());
    EXPECT_EQ(notes->arrTextFileList.size(), 40);

    // Leaving at once calls the next walk off, without waiting for it.
    ASSERT_TRUE(tapNote("f0/n.txt"));
    ASSERT_TRUE(driver().tapBack());
    EXPECT_TRUE(notes->isListing());
    // Pops the list while that walk runs. It then runs pending deletions, waits for the global
    // thread pool and delivers posted events, so any late result of the walk has arrived; list()
    // must still be null after all of that.
    driver().backTo(rootList());
    UiDriver::flushDeletes();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(list(), nullptr);
}

TEST_F(TextNotesTest, BackFromAnEditedNoteAsksFirst) {
    const QString path = makeFile(docs + "/plan.txt", QByteArray("first"));
    openList();
    // Opens the note, replaces its text and taps back, which leaves the unsaved-changes alert open
    // for the caller.
    const auto editAndGoBack = [&](const QString& text) {
        EXPECT_TRUE(tapNote("plan.txt"));
        type(text);
        EXPECT_TRUE(driver().tapBack());
    };

    // Unchanged: back at once.
    ASSERT_TRUE(tapNote("plan.txt"));
    ASSERT_TRUE(driver().tapBack());
    EXPECT_EQ(top(), list());
    EXPECT_EQ(UiDriver::alert(), nullptr);

    // Cancel stays with the text; Discard leaves the file as it was; Save writes it.
    editAndGoBack("second");
    EXPECT_EQ(alertTitle(), Localized::string("view_unsavedAlert_title"));
    // The buttons come in this order: Cancel, then Save, then Discard.
    EXPECT_EQ(UiDriver::alert()->buttonTitles(),
              QStringList({"Cancel", Localized::string("view_unsavedAlert_btnSave"),
                           Localized::string("view_unsavedAlert_btnDiscard")}));
    UiDriver::tapAlertButton("Cancel");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->txtView->text(), "second");
    ASSERT_TRUE(driver().tapBack());
    // The text was still edited after Cancel, so the second back asks again, and Discard returns
    // without writing.
    UiDriver::tapAlertButton(Localized::string("view_unsavedAlert_btnDiscard"));
    EXPECT_EQ(top(), list());
    EXPECT_EQ(readFile(path), "first");

    editAndGoBack("third");
    UiDriver::tapAlertButton(Localized::string("view_unsavedAlert_btnSave"));
    EXPECT_EQ(readFile(path), "third");
    EXPECT_EQ(top(), list());

    // A new note: Save goes on to the name prompt.
    list()->btnAddClicked();
    type("idea");
    ASSERT_TRUE(driver().tapBack());
    UiDriver::tapAlertButton(Localized::string("view_unsavedAlert_btnSave"));
    ASSERT_NE(prompt(), nullptr);
    confirmName("Idea");
    EXPECT_EQ(readFile(docs + "/Idea.txt"), "idea");
    EXPECT_EQ(top(), list());
}

TEST_F(TextNotesTest, EveryNoteLeadsBackToTheListUnderOneTitle) {
    quit();
    // Relaunches on the small phone before any files are made, so the files go into the new app's
    // documents folder.
    useDevice(fnd::DeviceFamily::iPhone, 480);
    launch();
    makeFile(docs + "/Meeting notes for the quarter.txt", QByteArray("a"));
    makeFile(docs + "/a.txt", QByteArray("a"));
    makeFile(docs + "/.Private/Diary.txt", QByteArray("b"));
    // With a password stored, Diary.txt needs the password box before its editor can open.
    storeSecret("privateAccessPassword", "pw");
    openList();
    const QString title = Localized::string("list_bartitle");
    // Short and long names alike, on the phone where a long title crowds the bar.
    for (const char* name : {"a.txt", "Meeting notes for the quarter.txt"}) {
        ASSERT_TRUE(tapNote(name));
        // The back button shows the list's title whatever the length of the note's name.
        EXPECT_EQ(nav().navigationBar()->backButtonTitle(), title) << name;
        ASSERT_TRUE(driver().tapBack());
    }
    // And through the password box.
    ASSERT_TRUE(tapNote("Private/Diary.txt"));
    list()->passwordTxtField->setText("pw");
    list()->passwordTxtField->pressReturn();
    // The password check does not finish inside pressReturn; the test waits for it before it looks
    // for the editor.
    ASSERT_TRUE(waitForCredentials());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(nav().navigationBar()->backButtonTitle(), title);
}

TEST_F(TextNotesTest, ALongListScrollsWithItsRowsIntact) {
    for (int i = 0; i < 60; ++i)
        makeFile(docs + QStringLiteral("/n%1.txt").arg(i, 2, 10, QLatin1Char('0')), 10);
    TextFileListViewController& notes = openList();
    ui::TableView& table = *notes.tableFileList;
    // Scrolls thirty rows down and back up, so the visible cells are reused ones that showed other
    // rows before.
    table.setContentOffset({0, 30 * TextFileListViewController::kRowHeight});
    table.setContentOffset({0, 0});
    for (ui::TableViewCell* cell : table.visibleCells()) {
        const auto ip = table.indexPathForCell(cell);
        ASSERT_TRUE(ip.has_value());
        // Maps each cell back to its record through its index path, so a cell still showing an
        // earlier row fails the prefix check.
        const QString name =
            TextFileListViewController::displayName(notes.arrTextFileList.at(ip->row).FileName);
        EXPECT_TRUE(cell->displayText().startsWith(name + " | ")) << cell->displayText().toStdString();
        EXPECT_EQ(cell->displayText().count(" | "), 2) << "a reused cell is built once";
    }
}

TEST_F(TextNotesTest, PrivateNotesAskForThePasswordWhileOneIsSet) {
    // The hidden and the old private folders are guarded, and .PrivateX only shares a prefix with
    // them.
    makeFile(docs + "/.Private/diary.txt", QByteArray("dear diary"));
    makeFile(docs + "/Private/old.txt", QByteArray("old"));
    makeFile(docs + "/.PrivateX/open.txt", QByteArray("open"));
    openList();

    // No password: the note opens at once.
    ASSERT_TRUE(tapNote("Private/diary.txt"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->txtView->text(), "dear diary");
    ASSERT_TRUE(driver().tapBack());

    // Set while the list is shown: the tap asks the credential store, not a stale copy.
    RecoveryCode::overrideKey(QByteArray("test-recovery-key"));
    storeSecret("privateAccessPassword", "open sesame");
    ASSERT_TRUE(fnd::Keychain::set("forgetPassword", "4321"));
    ASSERT_TRUE(tapNote(".PrivateX/open.txt"));
    EXPECT_NE(editor(), nullptr) << "only the private folder itself is guarded";
    ASSERT_TRUE(driver().tapBack());

    struct Try {
        QString typed;
        bool opens;
    };
    // Shown name, and where the note really is (the folder before the upgrade is guarded too).
    for (const auto& [shown, real] : {std::pair{"Private/diary.txt", ".Private/diary.txt"},
                                      std::pair{"Private/old.txt", "Private/old.txt"}}) {
        ASSERT_TRUE(tapNote(shown));
        EXPECT_EQ(top(), list());
        ASSERT_NE(list()->encryptView, nullptr) << shown;
        EXPECT_TRUE(list()->passwordTxtField->isSecureTextEntry());
        for (const Try& t :
             {Try{"", false}, Try{"open", false}, Try{"4321", false}, Try{"open sesame", true}}) {
            list()->passwordTxtField->setText(t.typed);
            list()->passwordTxtField->pressReturn();
            ASSERT_TRUE(waitForCredentials());
            if (!t.opens) {
                EXPECT_EQ(alertTitle(), Localized::string("enter_wrong_alert_title"))
                    << t.typed.toStdString();
                UiDriver::tapAlert(0);
                EXPECT_EQ(top(), list());
                EXPECT_NE(list()->encryptView, nullptr) << "the box stays for another try";
                EXPECT_EQ(list()->passwordTxtField->text(), "") << "and starts it from an empty field";
                continue;
            }
            ASSERT_NE(editor(), nullptr);
            // The editor opens the file at its real path, so the hidden folder's note resolves to
            // .Private/diary.txt even though it was tapped as Private/.
            EXPECT_EQ(editor()->strFilePath(), docs + "/" + real);
        }
        ASSERT_TRUE(driver().tapBack());
        EXPECT_EQ(list()->encryptView, nullptr) << "the box goes when the list comes back";
    }

    // A store that cannot be read keeps the note closed, with the reason, and OK tries again.
    credentials->unavailable = true;
    ASSERT_TRUE(tapNote("Private/diary.txt"));
    ASSERT_NE(list()->encryptView, nullptr) << "the marker says a password is set";
    list()->passwordTxtField->setText("open sesame");
    // OK is tapped here instead of Return, so both ways of confirming get tested.
    list()->encryptView->okButton()->tap();
    ASSERT_TRUE(waitForCredentials());
    ASSERT_NE(UiDriver::alert(), nullptr);
    EXPECT_EQ(top(), list());
    UiDriver::tapAlert(0);
    credentials->unavailable = false;
    // No retyping: after a store failure the field keeps its text, unlike after a wrong password,
    // so OK alone tries again.
    list()->encryptView->okButton()->tap();
    ASSERT_TRUE(waitForCredentials());
    EXPECT_NE(editor(), nullptr);
    ASSERT_TRUE(driver().tapBack());

    // Cancel takes the box away.
    ASSERT_TRUE(tapNote("Private/diary.txt"));
    ASSERT_NE(list()->encryptView, nullptr);
    list()->encryptView->cancelButton()->tap();
    // The box goes away through a deferred deletion, so those deletions are run before encryptView
    // is checked.
    UiDriver::flushDeletes();
    EXPECT_EQ(list()->encryptView, nullptr);
    EXPECT_EQ(top(), list());
}

TEST_F(TextNotesTest, SavingAnEditedNoteReplacesItInUtf8AndReturnsToTheList) {
    const QString path = makeFile(docs + "/Work/plan.txt", QByteArray("first draft"));
    openList();
    ASSERT_TRUE(tapNote("Work/plan.txt"));
    // The title is the file's name without its folder.
    EXPECT_EQ(editor()->title(), "plan.txt");
    EXPECT_EQ(editor()->txtView->text(), "first draft");
    QWidget* text = editor()->txtView;
    // Focus does not move at once; half a second on the test clock it has moved.
    EXPECT_NE(text->window()->focusWidget(), text);
    TestClock::advance(0.5);
    EXPECT_EQ(text->window()->focusWidget(), text) << "the keyboard comes up after a moment";

    // Mixed scripts, a newline and spaces at both ends, so the test checks that the text comes
    // back exactly as typed.
    const QString edited = QStringLiteral("Grüße, naïve café — 日本語\n  second line  ");
    type(edited);
    save();
    EXPECT_EQ(QString::fromUtf8(readFile(path)), edited);
    // Exactly one toast, and it is the success message.
    EXPECT_EQ(DisplayProbe::toastsShown(), QStringList({"File Successfully Saved"}));
    EXPECT_EQ(top(), list());

    ASSERT_TRUE(tapNote("Work/plan.txt"));
    EXPECT_EQ(editor()->txtView->text(), edited);
}

TEST_F(TextNotesTest, AFailedSaveIsReportedAndKeepsBothTheTextAndTheOldNote) {
    const QString path = makeFile(docs + "/Work/plan.txt", QByteArray("old"));
    openList();
    ASSERT_TRUE(tapNote("Work/plan.txt"));
    // 200 characters against a 100-byte limit that lives only inside the braces, so only the first
    // save fails.
    const QString longer(200, QLatin1Char('x'));
    type(longer);
    {
        const FileSizeLimit limit(100);
        save();
    }
    EXPECT_EQ(alertTitle(), Localized::string("view_saveAlert_title"));
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());
    UiDriver::tapAlert(0);
    EXPECT_NE(editor(), nullptr) << "the editor stays";
    EXPECT_EQ(editor()->txtView->text(), longer);
    EXPECT_EQ(readFile(path), "old");
    // Hidden files are listed too, so any temporary file a failed write left behind would show up
    // here.
    EXPECT_EQ(QDir(docs + "/Work").entryList(QDir::Files | QDir::Hidden), QStringList({"plan.txt"}))
        << "no leftovers";

    // The limit is gone once its scope ends, so the same text now saves.
    save();
    EXPECT_EQ(readFile(path), longer.toUtf8()) << "the next try works";
}

TEST_F(TextNotesTest, ANewNoteIsNamedThroughThePromptAndBackingOutKeepsTheText) {
    makeFile(docs + "/Work/Taken.txt", QByteArray("x"));
    TextFileListViewController& notes = openList();
    // A new note goes into the folder set on the delegate, here Work.
    delegate->strFullPath = docs + "/Work";
    notes.btnAddClicked();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->title(), Localized::string("view_bartitle"));
    EXPECT_EQ(editor()->txtView->text(), "");

    type("milk\neggs");
    save();
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(delegate->FolderType, 0);
    // Going back from the prompt returns to the editor with its text kept.
    ASSERT_TRUE(driver().tapBack());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->txtView->text(), "milk\neggs") << "backing out of the prompt keeps the typed text";

    save();
    // "Taken" clashes with Taken.txt in Work and is refused.
    confirmName("Taken");
    EXPECT_EQ(alertTitle(), Localized::string("Add_FileExistAlert_title"));
    UiDriver::tapAlert(0);
    // A name that climbs out of the folder is refused, and the prompt stays open for the next
    // name.
    confirmName("../../escape");
    EXPECT_EQ(alertTitle(), Localized::string("Add_InvalidNameAlert_title"));
    UiDriver::tapAlert(0);
    ASSERT_NE(prompt(), nullptr);

    confirmName("Groceries");
    EXPECT_EQ(readFile(docs + "/Work/Groceries.txt"), "milk\neggs");
    EXPECT_TRUE(delegate->isSuccuessFullyCopied);
    EXPECT_EQ(DisplayProbe::toastsShown(), QStringList({Localized::string("POSTALERT")}));
    EXPECT_EQ(top(), list());
    EXPECT_TRUE(rows().join("\n").contains("Work/Groceries.txt"));
    // Nothing named "escape" was written anywhere under home.
    EXPECT_EQ(tree(Paths::home()).filter("escape"), QStringList());
}

TEST_F(TextNotesTest, ANewNoteThatCannotBeWrittenKeepsThePromptOpen) {
    TextFileListViewController& notes = openList();
    // The folder the note is meant for is a file now.
    makeFile(docs + "/Gone", QByteArray("not a folder"));
    delegate->strFullPath = docs + "/Gone";
    notes.btnAddClicked();
    type("keep me");
    save();
    confirmName("Note");
    EXPECT_EQ(alertTitle(), Localized::string("view_saveAlert_title"));
    // The flag stays false and no toast is shown, unlike the successful path in the test above.
    EXPECT_FALSE(delegate->isSuccuessFullyCopied);
    EXPECT_TRUE(DisplayProbe::toastsShown().isEmpty());
    UiDriver::tapAlert(0);
    ASSERT_NE(prompt(), nullptr) << "the prompt stays for another try";
    ASSERT_TRUE(driver().tapBack());
    EXPECT_EQ(editor()->txtView->text(), "keep me");
}

TEST_F(TextNotesTest, EmptyTextIsRefusedButBlanksAreText) {
    const QString path = makeFile(docs + "/plan.txt", QByteArray("old"));
    TextFileListViewController& notes = openList();
    ASSERT_TRUE(tapNote("plan.txt"));
    // An empty text is refused with a message and the file keeps its old content; text made only
    // of spaces and newlines is saved as it is.
    type("");
    save();
    EXPECT_EQ(UiDriver::alert() ? UiDriver::alert()->message() : QString(),
              Localized::string("view_blankAlert"));
    UiDriver::tapAlert(0);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_NE(editor(), nullptr);
    type(" \n ");
    save();
    EXPECT_EQ(readFile(path), " \n ");
    EXPECT_EQ(top(), &notes);

    notes.btnAddClicked();
    // A new note with no text gets the blank alert before any name prompt.
    save();
    EXPECT_EQ(UiDriver::alert() ? UiDriver::alert()->message() : QString(),
              Localized::string("view_blankAlert"));
    UiDriver::tapAlert(0);
    EXPECT_NE(editor(), nullptr) << "no prompt for an empty note";
}

TEST_F(TextNotesTest, ANoteThatIsNotUtf8IsNeverSavedOverUnasked) {
    const QByteArray latin1("caf\xe9 cr\xe8me");
    const QString path = makeFile(docs + "/old.txt", latin1);
    const QString dashed = makeFile(docs + "/dash.txt", QByteArray("2019 \x96 2024"));
    openList();
    ASSERT_TRUE(tapNote("old.txt"));
    // Opening a note that is not UTF-8 shows the encoding alert with the decoded text behind it,
    // and the editor stays read-only until the user chooses.
    EXPECT_EQ(alertTitle(), Localized::string("view_encodingAlert_title"));
    EXPECT_EQ(editor()->txtView->text(), QStringLiteral("café crème"));
    EXPECT_FALSE(editor()->txtView->isEditable());
    EXPECT_FALSE(editor()->saveButton()->isEnabled());
    UiDriver::tapAlertButton(Localized::string("view_encodingAlert_btnReadOnly"));
    // The handler is called directly because the button is disabled; in read-only mode it must
    // leave the file untouched.
    editor()->btnSaveClicked();
    EXPECT_EQ(readFile(path), latin1);
    EXPECT_NE(editor(), nullptr);
    ASSERT_TRUE(driver().tapBack());

    ASSERT_TRUE(tapNote("old.txt"));
    // Convert makes the text editable, and the next save writes it as UTF-8.
    UiDriver::tapAlertButton(Localized::string("view_encodingAlert_btnConvert"));
    EXPECT_TRUE(editor()->txtView->isEditable());
    save();
    EXPECT_EQ(readFile(path), QStringLiteral("café crème").toUtf8());
    EXPECT_EQ(top(), list());

    // A dash written by a Windows editor converts to a dash, not a control character.
    ASSERT_TRUE(tapNote("dash.txt"));
    EXPECT_EQ(editor()->txtView->text(), QStringLiteral("2019 \u2013 2024"));
    UiDriver::tapAlertButton(Localized::string("view_encodingAlert_btnConvert"));
    save();
    EXPECT_EQ(readFile(dashed), QByteArray("2019 \xe2\x80\x93 2024"));

    // A note that cannot be read at all opens empty and read-only.
    auto unreadable = std::make_unique<TextFileViewController>();
    unreadable->setStrFilePath(makeFolder(docs + "/odd.txt"));
    nav().pushViewController(unreadable.get(), false);
    EXPECT_EQ(alertTitle(), Localized::string("view_readAlert_title"));
    UiDriver::tapAlert(0);
    EXPECT_FALSE(unreadable->isSavable());
    EXPECT_FALSE(unreadable->saveButton()->isEnabled());
    // Popped before the unique_ptr goes out of scope, so the stack holds no pointer to the deleted
    // controller.
    nav().popViewControllerAnimated(false);
}

TEST_F(TextNotesTest, ALargeNoteIsReadBehindTheBusyPanel) {
    QByteArray big;
    const QByteArray line = "The quick brown fox jumps over the lazy dog, line after line of a long note.\n";
    // Repeats one line until the note passes 10 MiB.
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    makeFile(docs + "/big.txt", big);
    // One line without a break: wrapping at word boundaries would take minutes.
    makeFile(docs + "/one line.txt", QByteArray(300000, 'x'));
    openList();

    ASSERT_TRUE(tapNote("big.txt"));
    ASSERT_NE(editor(), nullptr);
    // The busy panel is up while the note is read, and Save stays disabled until the text has
    // arrived.
    EXPECT_EQ(DisplayProbe::busyPanelTitle(), "Loading");
    EXPECT_FALSE(editor()->saveButton()->isEnabled()) << "nothing is saved before the note is read";
    // Running the test clock's pending work completes the read.
    TestClock::runPending();
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    EXPECT_TRUE(editor()->saveButton()->isEnabled());
    EXPECT_EQ(editor()->txtView->text().size(), big.size());
    // Ordinary text wraps at words; the one-line note below uses WrapAnywhere instead.
    EXPECT_EQ(editor()->txtView->wordWrapMode(), QTextOption::WordWrap);

    // Back before the note is read: it is read on the next visit, never saved empty.
    ASSERT_TRUE(driver().tapBack());
    ASSERT_TRUE(tapNote("big.txt"));
    ASSERT_TRUE(driver().tapBack());
    // Leaving removes the busy panel; the read that finishes afterwards must not write, so the
    // file keeps its full size.
    EXPECT_FALSE(DisplayProbe::busyPanelShowing());
    TestClock::runPending();
    EXPECT_EQ(readFile(docs + "/big.txt").size(), big.size());

    ASSERT_TRUE(tapNote("one line.txt"));
    EXPECT_EQ(editor()->txtView->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(editor()->txtView->text().size(), 300000);
}

TEST_F(TextNotesTest, RotationFollowsTheOrientationLock) {
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 480);
    launch();
    makeFile(docs + "/a.txt", 10);
    TextFileListViewController& notes = openList();
    EXPECT_TRUE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    EXPECT_TRUE(delegate->isLandscape);
    ui::TableViewCell* cell = notes.tableFileList->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    QStringList sizeX;
    for (QLabel* label : cell->contentView()->findChildren<QLabel*>())
        if (label->text().startsWith("Size:"))
            sizeX << QString::number(label->x());
    // In landscape the size label of a 480-point-wide table starts at x = 300.
    EXPECT_EQ(sizeX, QStringList({"300"})) << "the size column of a 480-point table";

    // Once ORIENTATION is on, neither the list nor the editor will rotate away from landscape.
    fnd::SettingsStore::standard().setBool("ORIENTATION", true);
    EXPECT_FALSE(notes.shouldAutorotateToInterfaceOrientation(fnd::Orientation::Portrait));
    notes.btnAddClicked();
    EXPECT_FALSE(editor()->shouldAutorotateToInterfaceOrientation(fnd::Orientation::Portrait));
}

// Saves the list, the editor and the password box on both families and orientations
// (build/tests/screenshots) for a look by eye.
TEST_F(TextNotesTest, Screenshots) {
    // Screenshots go into a "screenshots" folder under the working directory.
    const QString dir = QDir::currentPath() + "/screenshots";
    struct Device {
        fnd::DeviceFamily family;
        int height;
        const char* name;
    };
    // Three devices in two orientations each, every combination on a freshly launched app with its
    // own files.
    for (const Device& d :
         {Device{fnd::DeviceFamily::iPad, 1024, "ipad"}, Device{fnd::DeviceFamily::iPhone, 480, "iphone"},
          Device{fnd::DeviceFamily::iPhone, 568, "iphone-568h"}}) {
        for (const bool landscape : {false, true}) {
            quit();
            useDevice(d.family, d.height);
            launch();
            makeFile(docs + "/Meeting notes.txt", QByteArray("Agenda\n- budget\n- hiring\n"));
            makeFile(docs + "/Backup/Shopping list.txt", QByteArray(2100, 'x'));
            makeFile(docs + "/.Private/Diary.txt", QByteArray(1600000, 'y'));
            makeFile(docs + "/Work/Projects/Ideas for the quarterly offsite.txt", QByteArray(52000, 'z'));
            // A password is stored as empty first; the real one is stored just before the private
            // note is tapped, so the box appears for it.
            storeSecret("privateAccessPassword", "");
            if (landscape)
                delegate->window->rotateTo(fnd::Orientation::LandscapeLeft);
            const QString suffix = QString::fromLatin1(d.name) + (landscape ? "-landscape" : "-portrait");
            openList();
            TestClock::advance(1);
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/notes-list-" + suffix + ".png"));

            ASSERT_TRUE(tapNote("Meeting notes.txt"));
            TestClock::advance(1);
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/notes-editor-" + suffix + ".png"));
            type("Agenda\n- budget\n- hiring\n- the office move");
            ASSERT_TRUE(driver().tapBack());
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/notes-unsaved-" + suffix + ".png"));
            UiDriver::tapAlertButton(Localized::string("view_unsavedAlert_btnDiscard"));

            storeSecret("privateAccessPassword", "s3cret");
            ASSERT_TRUE(tapNote("Private/Diary.txt"));
            // A partial password, so the screenshot shows the masked field with text in it.
            list()->passwordTxtField->setText("s3c");
            TestClock::advance(1);
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/notes-password-" + suffix + ".png"));
            // popView dismisses the password box before the next device starts.
            list()->popView();
        }
    }
    // The string is split so that the "e" after \xe9 is not read as more hex digits of that
    // escape.
    makeFile(docs + "/Old notes.txt", QByteArray("Caf\xe9 au lait, cr\xe8me br\xfbl\xe9"
                                                 "e"));
    // The list is already showing, so it is reloaded for the new file to appear.
    list()->reloadNotes();
    ASSERT_TRUE(tapNote("Old notes.txt"));
    TestClock::advance(1);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/notes-encoding-iphone-568h-landscape.png"));
}

TEST(TextNoteFileTest, ReadsUtf8AndNamesEverythingElse) {
    QTemporaryDir dir;
    using Status = TextNoteFile::ReadResult::Status;
    struct Case {
        const char* name;
        QByteArray bytes;
        Status status;
        QString text;
    };
    const QList<Case> cases{
        {"plain.txt", QByteArray("Grüße\n"), Status::Ok, QStringLiteral("Grüße\n")},
        {"bom.txt", QByteArray("\xef\xbb\xbfnote"), Status::Ok, QStringLiteral("note")},
        {"empty.txt", QByteArray(), Status::Ok, QString()},
        {"latin1.txt", QByteArray("na\xefve"), Status::NotUtf8, QStringLiteral("naïve")},
        {"cut.txt", QByteArray("caf\xc3"), Status::NotUtf8, QStringLiteral("caf\u00c3")},
        // The bytes 0x80 to 0x9f are Windows-1252's own: dashes, quotes, the euro sign.
        {"western.txt",
         QByteArray("a \x96 b \x93q\x94 \x80"
                    "5"),
         Status::NotUtf8, QStringLiteral("a \u2013 b \u201cq\u201d \u20ac5")},
    };
    for (const Case& c : cases) {
        const QString path = dir.path() + "/" + c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const TextNoteFile::ReadResult r = TextNoteFile::read(path);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
    // A path that does not exist is Missing, while a folder at the path is Unreadable and comes
    // with an error message.
    EXPECT_EQ(TextNoteFile::read(dir.path() + "/gone.txt").status, Status::Missing);
    QDir(dir.path()).mkdir("folder.txt");
    const TextNoteFile::ReadResult folder = TextNoteFile::read(dir.path() + "/folder.txt");
    EXPECT_EQ(folder.status, Status::Unreadable);
    EXPECT_FALSE(folder.error.isEmpty());
}
