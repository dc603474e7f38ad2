/*
 * Tests the library list's selection behaviour: which edit-bar buttons a selection enables, how
 * edit mode picks and releases rows, Select All, and the swipe panel that opens on single rows.
 * The fixture helpers turn the enabled edit-bar buttons into a letter string, swipe left at a
 * row's centre after moving it into viewport coordinates, and push further lists onto the
 * navigation stack. Each test creates files under docs and calls relist so the list rereads the
 * folder. It then taps and swipes as a user would and checks the list's state, the table's
 * selected rows and the delegate. A subclass at the end records what the folder-mail path hands to
 * mail.
 */
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/MTViewController.h"
#include "shared/AddNewFolderViewController.h"
#include "support/AppHarness.h"
#include "support/LibraryListTest.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"

#include <QDir>

using fnd::FileOps;
using fnd::Paths;

class SelectionTest : public LibraryListTest {
  protected:
    // Enabled buttons as letters: D(elete) M(ove) C(opy) E(-mail) Z(ip) R(ename) O(pen-in) U(pload).
    QString enabled() const {
        // Each enabled button adds the letter at its own position, so the string keeps button
        // order. A selection that enables only the first, second and fifth buttons reads "DMZ".
        const QString letters = "DMCEZROU";
        QString out;
        const auto buttons = list().editBarButtons();
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isEnabled())
                out += letters[i];
        return out;
    }
    void swipeAt(const QPoint& contentPoint) {
        // Swipes are delivered in viewport coordinates, so the scroll offset is subtracted from
        // the content point. A row centre at y=300 in a table scrolled by 100 is swiped at y=200.
        // Only the last swipe recognizer is driven.
        list().swipeRecognizers().last()->swipe(contentPoint - table().contentOffset(),
                                                ui::SwipeGestureRecognizer::Left);
    }
    void swipeRow(const QString& name) { swipeAt(table().rectForRowAtIndexPath(rowOf(name)).center()); }
    void pushList(const QString& folder) {
        auto next = std::make_unique<MTViewController>();
        next->setCurrentPath(folder);
        // The push is made without animation, so the new list is in place before the next step
        // runs.
        nav().pushViewController(std::move(next), false);
    }
    // Segment 1 of the sort control toggles edit mode, and its title switches between the Edit and
    // Done strings.
    QString editTitle() const { return list().sortControl()->titleForSegmentAtIndex(1); }
};

TEST_F(SelectionTest, EnablingRulesFollowWhatIsSelected) {
    makeFile(docs + "/a.txt", 1);
    makeFile(docs + "/b.txt", 1);
    makeFolder(docs + "/F");
    relist();
    // A single file enables everything. A second file drops Rename and Open-in. Any folder drops
    // E-mail, Open-in and Upload. An empty selection enables nothing. A name that is not in the
    // folder ("gone.txt") gets the same result as a single file.
    const QList<std::pair<QStringList, QString>> cases = {
        {{"a.txt"}, "DMCEZROU"},
        {{"a.txt", "b.txt"}, "DMCEZU"},
        {{"a.txt", "F"}, "DMCZ"},
        {{"F"}, "DMCZR"},
        {{}, ""},
        {{"gone.txt"}, "DMCEZROU"},
    };
    for (const auto& [selection, expected] : cases) {
        // The buttons are set straight from a list of names, without tapping any rows.
        list().setTheFilemanagesButtons(selection);
        // The joined selection is streamed as the failure message, so a failing case names itself.
        EXPECT_EQ(enabled(), expected) << selection.join(",").toStdString();
    }
}

TEST_F(SelectionTest, EditModeSelectsOnlyEditableRowsAndLeavesCleanly) {
    makeFile(docs + "/a.txt", 1);
    makeFile(docs + "/b.txt", 1);
    relist();
    // The panel is opened first so the test can show that entering edit mode closes it.
    swipeRow("a.txt");
    ASSERT_TRUE(list().isSwipeViewShowing());

    list().segmentAction(1);
    EXPECT_TRUE(list().inEditMode());
    EXPECT_TRUE(delegate->normalMode);
    EXPECT_EQ(editTitle(), fnd::Localized::string("navigation_btnDone"));
    EXPECT_FALSE(list().swipeView()->isVisible()) << "entering edit mode closes the panel";
    EXPECT_FALSE(list().editBarView()->isHidden());
    EXPECT_TRUE(list().listToolbar()->isHidden());
    EXPECT_EQ(enabled(), "");

    // The reserved rows are tapped on purpose. They must stay out of both the list's selection and
    // the table's selected rows.
    UiDriver::tapRow(table(), rowOf(".Private"));
    UiDriver::tapRow(table(), rowOf("Recents"));
    EXPECT_TRUE(list().selection().isEmpty()) << "special folders cannot be picked";
    EXPECT_TRUE(table().indexPathsForSelectedRows().isEmpty());

    UiDriver::tapRow(table(), rowOf("a.txt"));
    EXPECT_EQ(enabled(), "DMCEZROU");
    UiDriver::tapRow(table(), rowOf("b.txt"));
    EXPECT_EQ(enabled(), "DMCEZU");
    // Tapping a selected row again deselects it, leaving only b.txt.
    UiDriver::tapRow(table(), rowOf("a.txt"));
    EXPECT_EQ(list().selection(), QStringList({"b.txt"}));
    UiDriver::tapRow(table(), rowOf("b.txt"));
    EXPECT_EQ(enabled(), "") << "deselecting the last row disables everything";

    // One row is selected before leaving edit mode, so the test can check that the names survive
    // leaving it.
    UiDriver::tapRow(table(), rowOf("a.txt"));
    list().segmentAction(1);
    EXPECT_FALSE(list().inEditMode());
    EXPECT_FALSE(delegate->normalMode);
    EXPECT_EQ(editTitle(), fnd::Localized::string("navigation_btnEdit"));
    EXPECT_TRUE(list().editBarView()->isHidden());
    EXPECT_FALSE(list().listToolbar()->isHidden());
    EXPECT_EQ(list().selection(), QStringList({"a.txt"})) << "leaving keeps the names";
}

TEST_F(SelectionTest, SelectAllSkipsTheReservedFoldersAndAppliesTheRules) {
    makeFolder(docs + "/Backup");
    makeFolder(docs + "/Work");
    makeFile(docs + "/a.txt", 1);
    relist();
    list().Editing();
    list().selectAllButton()->tap();
    // Select All puts folders ahead of the file entries and skips Backup, so with Backup, Work and
    // a.txt the result is Work followed by every file name.
    QStringList expected{"Work"};
    for (const FileEntry& e : list().fileEntries())
        expected << e.filename;
    EXPECT_EQ(list().selection(), expected);
    EXPECT_EQ(table().indexPathsForSelectedRows().size(), expected.size());
    EXPECT_EQ(enabled(), "DMCZ") << "a folder in the selection rules out mail, upload and open-in";
    EXPECT_TRUE(list().allSelected());

    // A second tap on the same button clears both the list's selection and the table's.
    list().selectAllButton()->tap();
    EXPECT_TRUE(list().selection().isEmpty());
    EXPECT_TRUE(table().indexPathsForSelectedRows().isEmpty());
    EXPECT_EQ(enabled(), "");

    makeFolder(docs + "/Empty");
    // The empty folder is pushed so Select All runs against a list with no rows. It is then called
    // through btnSelectAll directly.
    pushList(docs + "/Empty");
    list().Editing();
    list().btnSelectAll();
    EXPECT_EQ(enabled(), "") << "nothing to select enables nothing";
}

TEST_F(SelectionTest, SwipePanelOpensOnOrdinaryRowsOnly) {
    struct Case {
        const char* what;
        bool backup;
        bool subFolder;
        bool editing;
        QString row;
        bool shown;
    };
    makeFolder(docs + "/Work/Inner");
    makeFile(docs + "/a.txt", 1);
    // This setting stays on for every case below.
    fnd::SettingsStore::standard().setBool("Iclound", true);
    const QList<Case> cases = {
        {"root: private folder", false, false, false, "Private", false},
        {"root: recents", false, false, false, "Recents", false},
        {"root: first ordinary folder", false, false, false, "Work", true},
        {"root: a file", false, false, false, "a.txt", true},
        {"root with Backup: backup", true, false, false, "Backup", false},
        {"root with Backup: private folder", true, false, false, "Private", false},
        {"root with Backup: recents", true, false, false, "Recents", false},
        {"sub-folder: row 0", true, true, false, "Inner", true},
        {"edit mode", false, false, true, "a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Once created, Backup is never removed. The cases that run without it must therefore come
        // first in the table.
        if (c.backup)
            makeFolder(docs + "/Backup");
        if (c.subFolder)
            pushList(docs + "/Work");
        relist();
        if (c.editing)
            list().Editing();
        QString name = c.row;
        // The table names the private folder "Private", but its row is listed as ".Private".
        if (name == "Private")
            name = ".Private";
        // The row must exist, or the swipe would land on nothing and the case would prove nothing.
        ASSERT_GE(rowOf(name).row, 0);
        swipeRow(name);
        EXPECT_EQ(list().isSwipeViewShowing(), c.shown);
        if (c.shown) {
            const QRect panel = list().swipeView()->geometry();
            EXPECT_EQ(panel.size(), QSize(240, 51));
            // QRect::right() is left+width-1, so width-2 leaves one point free. In a 320-wide
            // viewport the panel spans x 79 to 318.
            EXPECT_EQ(panel.right(), table().viewport()->width() - 2) << "one point inside the right edge";
            swipeRow(name);
            EXPECT_FALSE(list().isSwipeViewShowing()) << "a second swipe closes it";
            EXPECT_FALSE(list().swipeView()->isVisible());
        }
        // Calling Editing again toggles edit mode off, so the next case starts in normal mode.
        if (c.editing)
            list().Editing();
        if (c.subFolder)
            nav().popViewControllerAnimated(false);
    }

    // A tap while the panel shows only closes it.
    relist();
    swipeRow("Work");
    ASSERT_TRUE(list().isSwipeViewShowing());
    // With the panel open, the first tap only closes it and the stack keeps one controller. The
    // second tap opens the folder.
    UiDriver::tapRow(table(), rowOf("Work"));
    EXPECT_FALSE(list().isSwipeViewShowing());
    EXPECT_EQ(nav().viewControllers().size(), 1u);
    UiDriver::tapRow(table(), rowOf("Work"));
    EXPECT_EQ(nav().viewControllers().size(), 2u);
    nav().popViewControllerAnimated(false);

    // Off the rows a swipe only closes an open panel.
    relist();
    swipeRow("a.txt");
    ASSERT_TRUE(list().isSwipeViewShowing());
    // Forty points below the end of the content there is no row. The first swipe there closes the
    // open panel, and the second one finds nothing to open.
    swipeAt(QPoint(10, table().contentHeight() + 40));
    EXPECT_FALSE(list().isSwipeViewShowing());
    swipeAt(QPoint(10, table().contentHeight() + 40));
    EXPECT_FALSE(list().isSwipeViewShowing());
}

TEST_F(SelectionTest, PanelActionsActOnTheSwipedRow) {
    makeFile(docs + "/a.txt", 1);
    makeFile(docs + "/b.txt", 1);
    makeFolder(docs + "/Work");
    relist();
    MTViewController& l = list(); // the prompt and the picker cover it
    // The lambda queries the panel each time it is called, so every use sees the panel's current
    // buttons.
    const auto buttons = [&] { return l.swipeView()->findChildren<ui::Button*>(); };

    swipeRow("b.txt");
    // The panel holds five buttons; the taps below use index 0 for rename, 1 for copy and 4 for
    // remove.
    ASSERT_EQ(buttons().size(), 5);
    buttons()[0]->tap(); // rename
    EXPECT_EQ(l.selection(), QStringList({"b.txt"}));
    EXPECT_EQ(l.mailFolderName(), "b.txt");
    EXPECT_NE(qobject_cast<AddNewFolderViewController*>(nav().topViewController()), nullptr);
    EXPECT_EQ(delegate->strChangeName, "b.txt");
    nav().popViewControllerAnimated(false);

    swipeRow("Work");
    buttons()[1]->tap(); // copy
    // Copying from the panel records the full path of the swiped row, not its bare name.
    EXPECT_EQ(delegate->DocumentType, 0);
    EXPECT_EQ(delegate->arrCopyPathWithName, QStringList({docs + "/Work"}));
    EXPECT_EQ(driver().modalStack().size(), 1);
    l.dismissViewControllerAnimated(false);
    // The picker is dismissed and deferred deletes are flushed, so the modal is gone before the
    // folder is relisted.
    UiDriver::flushDeletes();

    relist();
    swipeRow("a.txt");
    buttons()[4]->tap(); // remove
    EXPECT_FALSE(list().swipeView()->isVisible()) << "the folder is listed again at once";
    ASSERT_EQ(UiDriver::alert(), list().removeAlert());
    // Button 1 of the remove alert confirms. The file is deleted and its row disappears from the
    // table.
    UiDriver::tapAlert(1);
    EXPECT_FALSE(QFileInfo::exists(docs + "/a.txt"));
    EXPECT_EQ(rowOf("a.txt").row, -1);

    // A panel sliding out no longer answers.
    ui::Animation::setInstant(false);
    swipeRow("b.txt");
    list().hideSwipeViewAnimation();
    EXPECT_TRUE(list().swipeView()->isVisible());
    EXPECT_FALSE(buttons()[4]->isEnabled());
    TestClock::advance(0.6);
    EXPECT_FALSE(list().swipeView()->isVisible());
    ui::Animation::setInstant(true);
}

// Saves edit mode with a selection and the open panel (build/tests/screenshots) for a look by eye.
TEST_F(SelectionTest, ScreenshotsOfEditModeAndThePanel) {
    // The device can only be changed between quit and launch.
    quit();
    useDevice(fnd::DeviceFamily::iPhone, 568);
    launch();
    makeFolder(docs + "/Invoices");
    // Creating a file inside "Holiday photos" also creates that folder, so it lists as a folder
    // row.
    makeFile(docs + "/Holiday photos/beach.jpg", 2400000);
    makeFile(docs + "/Quarterly report.docx", 56000);
    makeFile(docs + "/Budget 2026.xlsx", 23000);
    makeFile(docs + "/Meeting notes.txt", 2100);
    relist();
    const QString dir = QDir::currentPath() + "/screenshots";
    swipeRow("Budget 2026.xlsx");
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/mainlist-swipe-panel.png"));
    list().Editing();
    UiDriver::tapRow(table(), rowOf("Invoices"));
    UiDriver::tapRow(table(), rowOf("Meeting notes.txt"));
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/mainlist-edit-mode.png"));

    quit();
    // The files made earlier are still listed after the relaunch, so the documents folder survives
    // quit and launch.
    useDevice(fnd::DeviceFamily::iPad, 1024);
    launch();
    list().Editing();
    UiDriver::tapRow(table(), rowOf("Quarterly report.docx"));
    EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/mainlist-edit-mode-ipad.png"));
}

namespace {
// Keeps what the archive code hands to mail.
class MailRecordingList : public MTViewController {
  public:
    void mailTempZipFile(const QString& archivePath) override {
        // The override records the archive's name and whether the archive exists at the moment of
        // the call. It then forwards to the base, so mailing still goes ahead.
        mailed << FileOps::lastPathComponent(archivePath);
        archiveWasThere = QFileInfo::exists(archivePath);
        MTViewController::mailTempZipFile(archivePath);
    }
    QStringList mailed;
    bool archiveWasThere = false;
};
} // namespace

TEST_F(SelectionTest, PanelMailOfAFolderMailsAnArchiveNamedAfterIt) {
    makeFile(docs + "/Work/plan.txt", QByteArray("plan"));
    auto owned = std::make_unique<MailRecordingList>();
    MailRecordingList& recording = *owned;
    recording.setCurrentPath(docs);
    // Ownership moves into the navigation stack; the reference lets the test keep reaching the
    // recording subclass.
    nav().pushViewController(std::move(owned), false);
    swipeRow("Work");
    ASSERT_TRUE(recording.isSwipeViewShowing());
    recording.swipeMailButton()->tap();
    EXPECT_TRUE(recording.isMailingFolder());
    EXPECT_EQ(recording.selection(), QStringList({"Work"}));
    EXPECT_EQ(recording.mailFolderName(), "Work");
    // One second of test clock lets the deferred archiving run and reach mailTempZipFile.
    TestClock::advance(1);
    EXPECT_EQ(recording.mailed, QStringList({"Work.zip"}));
    EXPECT_TRUE(recording.archiveWasThere);
    EXPECT_FALSE(QFileInfo::exists(docs + "/Work.zip")) << "the library gets no stray archive";
}
