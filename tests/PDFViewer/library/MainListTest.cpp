/*
 * Drives the library list through the LibraryListTest harness. It covers root rows, sorting and
 * the stored "Sorting" value, the exclusive panels, section headers, folder descent, the private
 * folder gate, toolbar screens, closing modals, refresh in edit mode, rotation with the
 * orientation lock, and row layout. Tests make files under docs and call relist() so the list
 * reads the directory again. The list content is read as text through rows(section), and names()
 * keeps just the name part of each row. Screen changes are checked through the navigation stack,
 * the modal stack and the top screen.
 */
#include "common/PendingScreen.h"
#include "foundation/Keychain.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "shared/PasteViewController.h"
#include "support/AppHarness.h"
#include "support/LibraryListTest.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"
#include "ui/Toolbar.h"
#include "ui/Window.h"
#include "viewers/AudioRecordViewController.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <functional>

using fnd::Paths;

class MainListTest : public LibraryListTest {
  protected:
    // Keeps the text before the first " | ", the file name. A row with no separator comes back
    // whole.
    static QString nameOf(const QString& row) { return row.section(" | ", 0, 0); }
    QStringList names(int section) const {
        QStringList out;
        for (const QString& r : rows(section))
            out << nameOf(r);
        return out;
    }
    // Timestamps that differ only in the day number, so date order is known: a larger d is newer.
    QDateTime day(int d) const { return QDateTime(QDate(2025, 6, d), QTime(9, 0)); }
};

TEST_F(MainListTest, RootPinsTheReservedFoldersAndCountsRecentFiles) {
    makeFolder(docs + "/Backup");
    makeFolder(docs + "/Alpha");
    makeFile(docs + "/Alpha/one.txt", 10);
    makeFile(docs + "/Alpha/two.txt", 10);
    delegate->addRecentFileinArray(docs + "/x.pdf");
    delegate->addRecentFileinArray(docs + "/y.pdf");
    // With no stored order, the listing must fall back to 1 and store it, as the check below the
    // row checks shows.
    fnd::SettingsStore::standard().remove("Sorting");
    relist();

    // In this root the reserved rows come first in a fixed order, ahead of the ordinary folder
    // Alpha.
    EXPECT_EQ(names(0), QStringList({"Backup", "Private", "Recents", "Alpha"}));
    const QStringList folderRows = rows(0);
    // Recents counts the two paths added to the recent list, even though no such files were made.
    // Alpha's Total:2 counts its two files.
    EXPECT_TRUE(folderRows[2].contains("Total:2")) << "Recents counts the recent files";
    EXPECT_TRUE(folderRows[3].contains("Total:2")) << folderRows[3].toStdString();
    EXPECT_TRUE(folderRows[3].endsWith(" >"));
    EXPECT_EQ(fnd::SettingsStore::standard().integerForKey("Sorting"), 1) << "a missing order is stored as 1";

    // Only the Private row carries the lock button; special rows are not editable.
    auto* table = list().table();
    // Counts the buttons inside the content view of row `row` in section 0. Only the lock button
    // is expected there.
    const auto locks = [&](int row) {
        return table->cellForRowAtIndexPath({0, row})->contentView()->findChildren<ui::Button*>().size();
    };
    EXPECT_EQ(locks(1), 1);
    EXPECT_EQ(locks(3), 0);
    // Row 1 is Private, which cannot be edited, while the ordinary folder in row 3 can.
    EXPECT_FALSE(list().tableViewCanEditRowAtIndexPath(table, {0, 1}));
    EXPECT_TRUE(list().tableViewCanEditRowAtIndexPath(table, {0, 3}));

    EXPECT_EQ(list().title(), fnd::Localized::string("mtview_title"));
    EXPECT_TRUE(list().navigationItem().hidesBackButton());
}

TEST_F(MainListTest, SortPanelOrdersBothSectionsAndRemembersTheOrder) {
    // Removed so that section 1 holds only the three files made here.
    QFile::remove(docs + "/Getting Started.pdf");
    // b.pdf is 9216 bytes on day 3, a.zip 11010048 bytes on day 1 and C.txt 2048 bytes on day 2.
    makeFile(docs + "/b.pdf", 9 * 1024, day(3));
    makeFile(docs + "/a.zip", qint64(10.5 * 1048576), day(1));
    makeFile(docs + "/C.txt", 2048, day(2));
    makeFolder(docs + "/zeta");
    makeFolder(docs + "/Gamma");
    relist();

    // Opens the panel and taps the button whose tag matches. An ASSERT failure inside the lambda
    // only leaves the lambda.
    const auto tapSort = [&](int tag) {
        list().ToolbarButton(MTViewController::Sort);
        ASSERT_TRUE(list().sortPanel()->isVisible());
        for (auto* b : list().sortPanel()->findChildren<ui::Button*>())
            if (b->tag() == tag)
                b->tap();
        EXPECT_FALSE(list().sortPanel()->isVisible()) << "a sort closes the panel";
    };
    // Tag 2 orders newest first: b (day 3), C (day 2), a (day 1).
    tapSort(2);
    EXPECT_EQ(names(1), QStringList({"b.pdf", "C.txt", "a.zip"}));
    // Tag 3 orders by ascending byte count: C 2048, b 9216, a 11010048.
    tapSort(3);
    EXPECT_EQ(names(1), QStringList({"C.txt", "b.pdf", "a.zip"})) << "sizes compare in bytes";
    EXPECT_EQ(fnd::SettingsStore::standard().integerForKey("Sorting"), 3);
    // Sizes whose texts would sort the other way round.
    makeFile(docs + "/d14k.txt", 14 * 1024, day(4));
    makeFile(docs + "/e139k.txt", 139 * 1024, day(4));
    makeFile(docs + "/f1.7m.txt", qint64(1.7 * 1048576), day(4));
    makeFile(docs + "/g11k.txt", 11 * 1024, day(4));
    relist();
    EXPECT_EQ(names(1),
              QStringList({"C.txt", "b.pdf", "g11k.txt", "d14k.txt", "e139k.txt", "f1.7m.txt", "a.zip"}));
    for (const char* name : {"d14k.txt", "e139k.txt", "f1.7m.txt", "g11k.txt"})
        QFile::remove(docs + "/" + name);
    relist();
    // Tag 1 puts C.txt before a.zip and b.pdf, and Gamma before zeta: uppercase sorts ahead of
    // lowercase.
    tapSort(1);
    EXPECT_EQ(names(1), QStringList({"C.txt", "a.zip", "b.pdf"}));
    // mid(2) skips the reserved Private and Recents rows, since no Backup folder was made here.
    EXPECT_EQ(names(0).mid(2), QStringList({"Gamma", "zeta"}));
    EXPECT_EQ(fnd::SettingsStore::standard().integerForKey("Sorting"), 1);

    // The stored order is used by the next listing, and survives a restart.
    tapSort(4);
    // After the restart the list is built from the stored tag 4. The expected order matches the
    // one that tag 2 gave.
    relaunch();
    EXPECT_EQ(names(1), QStringList({"b.pdf", "C.txt", "a.zip"}));
}

TEST_F(MainListTest, DownloadAndSortPanelsExcludeEachOtherAndCloseOnScroll) {
    // Opening either panel hides the other one. Sort is a toggle, and a scroll of the table closes
    // the download panel.
    list().ToolbarButton(MTViewController::Downloads);
    EXPECT_TRUE(list().downloadPanel()->isVisible());
    list().ToolbarButton(MTViewController::Sort);
    EXPECT_TRUE(list().sortPanel()->isVisible());
    EXPECT_FALSE(list().downloadPanel()->isVisible());
    list().ToolbarButton(MTViewController::Sort);
    EXPECT_FALSE(list().sortPanel()->isVisible());
    list().ToolbarButton(MTViewController::Downloads);
    list().scrollViewDidScroll(list().table());
    EXPECT_FALSE(list().downloadPanel()->isVisible());
}

TEST_F(MainListTest, HeadersShowTheRowCountAndEmptySectionsHaveNone) {
    const QString sub = Paths::documents() + "/Only Files";
    makeFile(sub + "/a.txt", 1);
    makeFile(sub + "/b.txt", 1);
    // The pushed list shows a folder that holds only files, so its folder section is empty.
    auto next = std::make_unique<MTViewController>();
    next->setCurrentPath(sub);
    nav().pushViewController(std::move(next), false);
    auto* table = list().table();
    // An empty section gets a zero-height header, and the file section gets kHeaderHeight.
    EXPECT_EQ(list().tableViewHeightForHeaderInSection(table, 0), 0);
    EXPECT_EQ(list().tableViewHeightForHeaderInSection(table, 1), MTViewController::kHeaderHeight);
    // The test takes ownership of the returned header view and deletes it at the end of the scope.
    std::unique_ptr<QWidget> header(list().tableViewViewForHeaderInSection(table, 1));
    QStringList texts;
    for (auto* l : header->findChildren<QLabel*>())
        texts << l->text();
    // The header shows the row count in brackets: two files give "[2]".
    EXPECT_TRUE(texts.contains("[2]"));
}

TEST_F(MainListTest, TappingFoldersDescendsAndANestedDocumentsFolderIsNotTheRoot) {
    const QString nested = Paths::documents() + "/Work/Documents";
    makeFile(nested + "/inside.txt", 1);
    relist();
    // indexOf gives -1 when Work is missing, which the assert catches before the tap.
    const int work = int(names(0).indexOf("Work"));
    ASSERT_GE(work, 0);
    UiDriver::tapRow(*list().table(), {0, work});
    EXPECT_EQ(list().title(), "Work");
    EXPECT_FALSE(list().navigationItem().hidesBackButton());
    // Inside Work the only folder row is the nested Documents. Because it is not the library root,
    // the back button stays.
    UiDriver::tapRow(*list().table(), {0, 0});
    EXPECT_EQ(list().title(), "Documents");
    EXPECT_FALSE(list().navigationItem().hidesBackButton()) << "only the library root hides the back button";
    EXPECT_EQ(names(1), QStringList({"inside.txt"}));
    // The three titles are the root, Work and Documents.
    EXPECT_EQ(driver().navigationTitles().size(), 3);
}

TEST_F(MainListTest, PrivateFolderAsksForItsPasswordOnlyWhenOneIsSet) {
    // Row 0 is Private, because no Backup folder exists in this root.
    UiDriver::tapRow(*list().table(), {0, 0});
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
    EXPECT_EQ(topList()->title(), "Private");
    // The left button of the private list carries the root list's title.
    EXPECT_EQ(topList()->navigationItem().leftBarButtonItem()->title(),
              fnd::Localized::string("mtview_title"));
    topList()->backToRootVC();

    // Once a password is stored, the same tap shows the gate screen instead of the folder.
    storeSecret("privateAccessPassword", "open sesame");
    UiDriver::tapRow(*list().table(), {0, 0});
    auto* gate = qobject_cast<PrivateEnterPassWordViewController*>(nav().topViewController());
    ASSERT_NE(gate, nullptr);
    // The gate is only used once the credentials have been read and the gate reports itself ready.
    ASSERT_TRUE(waitForCredentials());
    ASSERT_TRUE(gate->isReady());
    EXPECT_EQ(gate->PrivatePasswordType, 0);
    gate->txtPrivateAccessPassword->insertText("wrong");
    gate->CheckPassWord();
    EXPECT_NE(UiDriver::alert(), nullptr);
    UiDriver::tapAlert(0);
    // The field is cleared first, so it holds only the right password when checked again.
    gate->txtPrivateAccessPassword->clear();
    gate->txtPrivateAccessPassword->insertText("open sesame");
    gate->CheckPassWord();
    ASSERT_NE(topList(), nullptr);
    EXPECT_TRUE(topList()->isPrivateFolder());
}

TEST_F(MainListTest, ToolbarButtonsOpenTheirScreens) {
    list().ToolbarButton(MTViewController::NewFolder);
    EXPECT_NE(qobject_cast<AddNewFolderViewController*>(nav().topViewController()), nullptr);
    // The new-folder prompt is set up for a plain folder in the Documents root: FolderType 2, not
    // a paste target.
    EXPECT_EQ(delegate->FolderType, 2);
    EXPECT_FALSE(delegate->isPasteFolder);
    EXPECT_EQ(delegate->strFullPath, Paths::documents());
    nav().popViewControllerAnimated(false);
    list().ToolbarButton(MTViewController::NewFolder);
    EXPECT_NE(qobject_cast<AddNewFolderViewController*>(nav().topViewController()), nullptr)
        << "the kept prompt again";
    nav().popViewControllerAnimated(false);

    // The recorder is shown modally, so exactly one modal is on the stack.
    list().ToolbarButton(MTViewController::Recorder);
    EXPECT_NE(qobject_cast<AudioRecordViewController*>(driver().topScreen()), nullptr);
    EXPECT_EQ(driver().modalStack().size(), 1);
}

TEST_F(MainListTest, EveryModalScreenCanBeClosedByItsButtonAndByEscape) {
    makeFile(Paths::documents() + "/note.txt", 1);
    relist();
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    // Each opener must leave exactly one modal screen up, which is checked before closing it.
    const std::vector<Opener> openers = {
        {"recorder", [&] { list().ToolbarButton(MTViewController::Recorder); }},
        {"paste picker",
         [&] {
             list().setSelection({"note.txt"});
             list().copyThePath();
         }},
        {"download queue", [&] { list().getTheDownloadList(); }},
        {"SugarSync sign-in", [&] { list().sugarSyncFiles(); }},
        {"Box sign-in", [&] { list().BoxnetFiles(); }},
    };
    // Returns the first bar item, left ones before right ones, that closes the top screen, or null
    // if none does.
    const auto closingItem = [&]() -> ui::BarButtonItem* {
        ui::ViewController* screen = driver().topScreen();
        const ui::NavigationItem& item = screen->navigationItem();
        for (ui::BarButtonItem* b : item.leftBarButtonItems() + item.rightBarButtonItems())
            if (b && b->closesScreen())
                return b;
        return nullptr;
    };
    // Runs pending timers and deletes closed widgets, so the modal stack reflects the dismissal
    // before it is checked.
    const auto settle = [] {
        TestClock::advance(1);
        UiDriver::flushDeletes();
    };
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.name);
        // By the button the screen shows.
        o.open();
        ASSERT_EQ(driver().modalStack().size(), 1);
        ui::BarButtonItem* close = closingItem();
        ASSERT_NE(close, nullptr) << "a way back on the screen";
        close->tap();
        settle();
        EXPECT_TRUE(driver().modalStack().isEmpty());
        // By Escape, as the keyboard sends it to whatever has the focus.
        o.open();
        ASSERT_EQ(driver().modalStack().size(), 1);
        // Escape goes to the focus widget when there is one, and otherwise to the window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : delegate->window.get();
        QTest::keyClick(target, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(driver().modalStack().isEmpty());
        EXPECT_EQ(topList(), &rootList());
    }

    // Deeper in a modal stack Escape goes back one level first.
    makeFolder(Paths::documents() + "/Deep");
    list().setSelection({"note.txt"});
    list().copyThePath();
    auto* picker = qobject_cast<PasteViewController*>(driver().topScreen());
    ASSERT_NE(picker, nullptr);
    // The new-folder prompt is pushed over the paste picker, so the modal stack is two screens
    // deep.
    picker->btnAddNewFolderClicked();
    ASSERT_NE(qobject_cast<AddNewFolderViewController*>(driver().topScreen()), nullptr);
    EXPECT_TRUE(delegate->window->escape());
    settle();
    EXPECT_EQ(driver().topScreen(), picker);
    // Leaving the prompt by Escape does not mark a paste folder.
    EXPECT_FALSE(delegate->isPasteFolder) << "left without confirming";
    EXPECT_TRUE(delegate->window->escape());
    settle();
    EXPECT_TRUE(driver().modalStack().isEmpty());

    // A screen not built yet, shown modally, still offers Done.
    list().presentViewController(
        std::make_unique<ui::NavigationController>(std::make_unique<PendingScreen>("Coming Later")), false);
    ASSERT_NE(closingItem(), nullptr);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                     QDir::currentPath() + "/screenshots/modal-placeholder-done.png"));
    EXPECT_TRUE(delegate->window->escape());
    settle();
    EXPECT_TRUE(driver().modalStack().isEmpty());

    // The passcode lock has no way out: Escape leaves it up.
    delegate->openPassCodeWindow();
    ASSERT_EQ(driver().modalStack().size(), 1);
    // escape() returns false when nothing can be closed, and the passcode window stays on the
    // stack.
    EXPECT_FALSE(delegate->window->escape());
    EXPECT_EQ(driver().modalStack().size(), 1);
}

TEST_F(MainListTest, PullToRefreshInEditModeLeavesItAfterThreeQuartersOfASecond) {
    makeFile(Paths::documents() + "/late.txt", 1);
    // Segment 1 enters edit mode, which hides the list toolbar.
    list().segmentAction(1);
    ASSERT_TRUE(list().inEditMode());
    EXPECT_FALSE(list().listToolbar()->isVisible());
    auto* table = list().table();
    table->beginDragging();
    table->dragTo(-150);
    table->endDragging();
    // The release reloads at once: the new file is listed while the reload flag is still set.
    EXPECT_TRUE(list().isReloading());
    EXPECT_TRUE(names(1).contains("late.txt"));
    // At 0.7 s the list is still in edit mode. At 0.8 s it has left, so the exit falls after 0.7 s
    // and by 0.8 s.
    TestClock::advance(0.7);
    EXPECT_TRUE(list().inEditMode());
    TestClock::advance(0.1);
    EXPECT_FALSE(list().inEditMode());
    EXPECT_FALSE(list().isReloading());
    EXPECT_TRUE(list().listToolbar()->isVisible());
}

TEST_F(MainListTest, RotationKeepsTheSelectionAndTheLockKeepsPortrait) {
    makeFile(Paths::documents() + "/a.txt", 1);
    makeFile(Paths::documents() + "/b.txt", 1);
    relist();
    list().segmentAction(1);
    auto* table = list().table();
    const int b = int(names(1).indexOf("b.txt"));
    UiDriver::tapRow(*table, {1, b});
    ASSERT_EQ(list().selection(), QStringList({"b.txt"}));

    // The selected row {1, b} survives the turn to landscape.
    EXPECT_TRUE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
    TestClock::advance(1);
    EXPECT_FALSE(list().portrait());
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<ui::IndexPath>({{1, b}}));

    // Locked while sideways: it turns back to portrait, follows, and stays there.
    fnd::SettingsStore::standard().setBool("ORIENTATION", true);
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeRight));
    EXPECT_TRUE(delegate->window->rotateTo(fnd::Orientation::Portrait));
    TestClock::advance(1);
    EXPECT_TRUE(list().portrait());
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<ui::IndexPath>({{1, b}}));
    EXPECT_FALSE(delegate->window->rotateTo(fnd::Orientation::LandscapeLeft));
}

// Saves the root list on both families (build/tests/screenshots) for a look by eye.
TEST_F(MainListTest, ScreenshotsOfTheRootList) {
    makeFolder(docs + "/Backup");
    makeFile(docs + "/Invoices/2025-01.pdf", 120000, day(2));
    makeFile(docs + "/Holiday photos/beach.jpg", 2400000, day(5));
    makeFile(docs + "/Quarterly report.docx", 56000, day(8));
    makeFile(docs + "/Budget 2026.xlsx", 23000, day(9));
    makeFile(docs + "/Meeting notes.txt", 2100, day(10));
    makeFile(docs + "/Interview.caf", 5300000, day(11));
    makeFile(docs + "/Comics.cbr", 14000000, day(12));
    makeFile(docs + "/Unknown.bin", 900, day(13));
    const QString dir = QDir::currentPath() + "/screenshots";
    // Each pass quits and launches on a new device. After the loop the app is on the 568-high
    // iPhone, which the scrolled and sort shots use.
    for (const auto& [family, height, name] :
         {std::tuple{fnd::DeviceFamily::iPad, 1024, "mainlist-ipad.png"},
          std::tuple{fnd::DeviceFamily::iPhone, 568, "mainlist-iphone.png"}}) {
        quit();
        useDevice(family, height);
        launch();
        TestClock::advance(1);
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/" + name));
    }
    list().table()->setContentOffset(QPoint(0, 200));
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/mainlist-iphone-scrolled.png"));
    list().table()->setContentOffset(QPoint(0, 0));
    list().ToolbarButton(MTViewController::Sort);
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/mainlist-iphone-sort.png"));
}

TEST_F(MainListTest, APushedListLaysItsRowsOutForItsOwnWidth) {
    makeFile(Paths::documents() + "/Photos/a.txt", 1);
    makeFolder(Paths::documents() + "/Photos/Inner");
    relist();
    UiDriver::tapRow(*list().table(), {0, int(names(0).indexOf("Photos"))});
    TestClock::advance(1);
    UiDriver::flushDeletes(); // views of reused cells go with the next turn of the loop
    auto* table = list().table();
    // The first folder row of the pushed Photos list is Inner.
    auto* cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    int widest = 0;
    for (auto* label : cell->contentView()->findChildren<QLabel*>())
        widest = std::max(widest, label->geometry().right());
    EXPECT_GT(widest, 300) << "the name column spans the table, not a default-sized view";
    for (auto* label : cell->contentView()->findChildren<QLabel*>())
        EXPECT_GE(label->x(), 0) << label->text().toStdString();
}
