/*
 * Tests the table view against a two-section listing of folders and files that serves as both its
 * data source and its delegate. It covers headers and rows, cell reuse and pooling, selection in
 * and out of edit mode, hit testing, pinned section headers, pull to refresh, reordering, and
 * deletion by control or by swipe. Listing records delegate calls as short strings in events and
 * counts both the cells it makes and any reused cells that come back with leftovers. Tables::make
 * fills in file names and wires up the table. Tests then drive it by taps, synthetic mouse drags
 * through the viewport or direct calls, and read rows back through UiDriver.
 */
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/PullToRefreshHeader.h"
#include "ui/TableView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

namespace {

// Folders in section 0, files in section 1, like the library lists.
struct Listing : ui::TableViewDataSource, ui::TableViewDelegate {
    QStringList folders;
    QStringList files;
    // Folder rows, by index, that cannot be edited.
    QList<int> lockedFolders;
    // Cells built because none could be dequeued.
    int cellsMade = 0;
    // Dequeued cells that still held text, an accessory, or a number of content-view labels other
    // than two.
    int reusedDirty = 0;
    // Delegate calls written as strings such as "select 1.0" (section.row), compared in order by
    // the tests.
    QStringList events;
    // A wasteful source: a new cell for every row.
    bool neverReuse = false;

    int numberOfSectionsInTableView(TableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(TableView*, int section) override {
        return int(section == 0 ? folders.size() : files.size());
    }
    QString tableViewTitleForHeaderInSection(TableView*, int section) override {
        return section == 0 ? QStringLiteral("Folders") : QStringLiteral("Files");
    }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& ip) override {
        // With neverReuse set, the source never dequeues, so every row gets a new cell.
        TableViewCell* cell =
            neverReuse ? nullptr : table->dequeueReusableCellWithIdentifier(QStringLiteral("entry"));
        // A properly cleared cell keeps only its own two labels in its content view. Leftover
        // text, an accessory or an extra label such as the folder badge counts as dirty.
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("entry"));
            ++cellsMade;
        } else if (!cell->textLabel()->text().isEmpty() ||
                   cell->accessoryType() != TableViewCell::Accessory::None ||
                   cell->contentView()->findChildren<QLabel*>().size() != 2) {
            ++reusedDirty;
        }
        if (ip.section == 0) {
            cell->textLabel()->setText(folders[ip.row]);
            cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
            // A badge view the screen adds itself; reuse must remove it.
            auto* badge = new QLabel(QStringLiteral("3 items"), cell->contentView());
            badge->hide();
        } else {
            cell->textLabel()->setText(files[ip.row]);
            // Sizes count from 1, so row 0 shows "Size:1 KB".
            cell->detailTextLabel()->setText(QStringLiteral("Size:%1 KB").arg(ip.row + 1));
        }
        return cell;
    }
    bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath& ip) override {
        // Every file row is editable; a folder row is editable unless its index is listed in
        // lockedFolders.
        return !(ip.section == 0 && lockedFolders.contains(ip.row));
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) override {
        events.append(QStringLiteral("select %1.%2").arg(ip.section).arg(ip.row));
    }
    void tableViewDidDeselectRowAtIndexPath(TableView*, const IndexPath& ip) override {
        events.append(QStringLiteral("deselect %1.%2").arg(ip.section).arg(ip.row));
    }
    bool swipeToDelete = false;
    bool tableViewSupportsSwipeToDelete(TableView*) override { return swipeToDelete; }
    bool movable = false;
    bool tableViewCanMoveRowAtIndexPath(TableView*, const IndexPath&) override { return movable; }
    void tableViewMoveRowAtIndexPathToIndexPath(TableView*, const IndexPath& from,
                                                const IndexPath& to) override {
        events.append(
            QStringLiteral("move %1.%2 %3.%4").arg(from.section).arg(from.row).arg(to.section).arg(to.row));
        // Only the file list is reordered, since moves are expected to stay inside a section.
        files.move(from.row, to.row);
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView*, ui::EditingStyle style,
                                                      const IndexPath& ip) override {
        // The editing style is logged as its int value.
        events.append(QStringLiteral("commit %1 %2.%3").arg(int(style)).arg(ip.section).arg(ip.row));
    }
    void scrollViewWillBeginDragging(TableView*) override { events.append(QStringLiteral("drag begin")); }
    void scrollViewDidEndDraggingWillDecelerate(TableView*, bool) override {
        events.append(QStringLiteral("drag end"));
    }
};

class Tables : public UiTest {
  protected:
    // Appends file0.pdf, file1.pdf and so on, then sizes the table to 320 px wide at the given
    // height and wires the listing in as source and delegate.
    void make(int files, int height = 400) {
        for (int i = 0; i < files; ++i)
            listing.files.append(QStringLiteral("file%1.pdf").arg(i));
        table.resize(320, height);
        table.setDataSource(&listing);
        table.setDelegate(&listing);
    }

    Listing listing;
    TableView table;
};

TEST_F(Tables, SectionsShowTheirHeadersAndRowsAsTheUserReadsThem) {
    listing.folders = {"Backup", "Work"};
    make(2);
    EXPECT_EQ(table.numberOfSections(), 2);
    // Rows read as their text, plus " >" for a disclosure indicator and " | detail" for a
    // subtitle, as these expectations show.
    EXPECT_EQ(UiDriver::rows(table, 0), (QStringList{"Backup >", "Work >"}));
    EXPECT_EQ(UiDriver::rows(table, 1), (QStringList{"file0.pdf | Size:1 KB", "file1.pdf | Size:2 KB"}));
    auto* header = qobject_cast<QLabel*>(table.headerViewForSection(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), "Files");
    // Headers take room: the first row starts below its section's header.
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).top(), table.rectForHeaderInSection(0).bottom() + 1);
}

TEST_F(Tables, OnlyVisibleCellsExistAndReusedCellsComeBackEmpty) {
    listing.folders = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    make(10000);
    // The rows that fit in 400 px plus two partly shown at the edges; with a 54 px row that is 400
    // / 54 = 7, plus 2, giving 9.
    const int perScreen = 400 / table.rowHeight() + 2;
    EXPECT_LE(table.visibleCells().size(), perScreen);
    for (int step = 0; step < 40; ++step)
        table.setContentOffset(QPoint(0, step * 250));
    table.scrollToRowAtIndexPath({1, 9999}, TableView::ScrollPosition::Bottom, false);
    EXPECT_TRUE(table.cellForRowAtIndexPath({1, 9999}));
    EXPECT_LE(table.visibleCells().size(), perScreen);
    // The number of cells made stays within two screenfuls, however many rows are scrolled past.
    EXPECT_LE(listing.cellsMade, 2 * perScreen) << "cells are recycled, not made per row";
    EXPECT_EQ(listing.reusedDirty, 0) << "a reused cell has no text, accessory or added views left";
    // Row 5000 shows size 5001 because sizes count from 1.
    EXPECT_EQ(table.textOfRow({1, 5000}), "file5000.pdf | Size:5001 KB")
        << "off-screen rows can still be read";
}

TEST_F(Tables, ASourceThatNeverReusesItsCellsStillKeepsOnlyABoundedPool) {
    listing.neverReuse = true;
    make(5000);
    // Two hundred 1000 px steps pass over many rows, and since none are reused, made cells pile
    // up.
    for (int step = 0; step < 200; ++step)
        table.setContentOffset(QPoint(0, step * 1000));
    table.reloadData();
    UiDriver::flushDeletes();
    EXPECT_GT(listing.cellsMade, 1000);
    // After the reload and the pending deletions, the cells left as children are at most the
    // visible ones plus the pool's cap.
    EXPECT_LE(table.findChildren<TableViewCell*>().size(),
              table.visibleCells().size() + TableView::kMaxPooledCells);
}

TEST_F(Tables, EditingAllowsMultiSelectionOnEditableRowsOnly) {
    listing.folders = {"Recents", "Work"};
    // Folder 0 is locked, so it shows no edit control and cannot be chosen.
    listing.lockedFolders = {0};
    make(3);
    table.setAllowsMultipleSelectionDuringEditing(true);
    table.tapRowAtIndexPath({1, 0});
    // The earlier tap selected a file; entering edit mode must clear that selection.
    table.setEditing(true);
    EXPECT_TRUE(table.indexPathsForSelectedRows().isEmpty()) << "entering edit mode clears the selection";
    EXPECT_FALSE(table.cellForRowAtIndexPath({0, 0})->showsEditControl());
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 1})->showsEditControl());

    listing.events.clear();
    // Tapping 1.0 a second time during multi-selection deselects it, which leaves 0.1 and 1.2
    // selected in tap order.
    for (const IndexPath& ip : {IndexPath{0, 1}, IndexPath{1, 0}, IndexPath{1, 2}, IndexPath{1, 0}})
        table.tapRowAtIndexPath(ip);
    EXPECT_EQ(listing.events, (QStringList{"select 0.1", "select 1.0", "select 1.2", "deselect 1.0"}));
    EXPECT_EQ(table.indexPathsForSelectedRows(), (QList<IndexPath>{{0, 1}, {1, 2}}));
    EXPECT_EQ(UiDriver::rows(table, 1).first(), "file0.pdf | Size:1 KB");

    table.setEditing(false);
    listing.events.clear();
    // Outside editing, a new tap first deselects the old row, so the deselect entry falls between
    // the two selects.
    table.tapRowAtIndexPath({1, 0});
    table.tapRowAtIndexPath({1, 1});
    EXPECT_EQ(listing.events, (QStringList{"select 1.0", "deselect 1.0", "select 1.1"}))
        << "single selection outside editing";
}

TEST_F(Tables, SelectingByCodeScrollsOnlyWhenAskedAndAnswersNoDelegate) {
    make(500);
    // ScrollPosition::None selects without moving the offset, and selecting from code calls no
    // delegate method.
    table.selectRowAtIndexPath({1, 300}, false, TableView::ScrollPosition::None);
    EXPECT_EQ(table.contentOffset().y(), 0);
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{1, 300}));
    EXPECT_TRUE(listing.events.isEmpty());
    // Middle scrolls the row into view, so its cell exists and shows as selected.
    table.selectRowAtIndexPath({1, 300}, false, TableView::ScrollPosition::Middle);
    ASSERT_TRUE(table.cellForRowAtIndexPath({1, 300}));
    EXPECT_TRUE(table.cellForRowAtIndexPath({1, 300})->isSelected());
    table.deselectRowAtIndexPath({1, 300}, false);
    EXPECT_FALSE(table.indexPathForSelectedRow());
}

TEST_F(Tables, RowAtPointAndRowRectangleAgree) {
    listing.folders = {"Work"};
    make(50);
    for (const IndexPath& ip : {IndexPath{0, 0}, IndexPath{1, 0}, IndexPath{1, 49}}) {
        const QRect r = table.rectForRowAtIndexPath(ip);
        EXPECT_EQ(table.indexPathForRowAtPoint(r.center()), ip);
        // The top-left corner belongs to the row as well, so rectangles and hit tests agree on the
        // first pixel.
        EXPECT_EQ(table.indexPathForRowAtPoint(r.topLeft()), ip);
    }
    // A point inside a header and a point past the end of the content hit no row.
    EXPECT_FALSE(table.indexPathForRowAtPoint(table.rectForHeaderInSection(1).center()));
    EXPECT_FALSE(table.indexPathForRowAtPoint(QPoint(10, table.contentHeight() + 5)));
}

// Plain lists pin the header of the section passing under the top edge, until the section's
// last row carries it up (so no slice of a row shows between two headers); grouped lists
// scroll headers with their rows.
TEST_F(Tables, PlainHeadersStayPinnedUntilTheirLastRowCarriesThemUp) {
    listing.folders = QStringList(10, QStringLiteral("Folder"));
    make(40, 700);
    table.show();
    // Ten folders of 54 px under a 26 px header make section 0 26 + 10 × 54 = 566 px tall, which
    // puts section 1's header at content y 566.
    ASSERT_EQ(table.rowHeight(), 54);
    ASSERT_EQ(table.rectForHeaderInSection(0).height(), 26);
    struct Case {
        int offset;
        int header0; // on-screen top; INT_MIN: hidden
        int header1;
    };
    // At offset 500, the last folder row spans content 512 to 566, which is 12 to 66 on screen;
    // header 0 is pushed up to 12 − 26 = −14 so its bottom meets that row's top. At 550, header 0
    // would end at −38 and is hidden, while header 1 sits at 566 − 550 = 16.
    const Case cases[] = {
        {0, 0, 566},        // nothing scrolled
        {100, 0, 466},      // section 0 under its pinned header
        {486, 0, 80},       // the last row of section 0 just below its header
        {500, -14, 66},     // the last row carries the header up, and shows whole
        {550, INT_MIN, 16}, // the last row alone above the next header
        {700, INT_MIN, 0},  // section 1's header pinned in its place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        table.setContentOffset(QPoint(0, c.offset));
        const QWidget* h0 = table.headerViewForSection(0);
        const QWidget* h1 = table.headerViewForSection(1);
        EXPECT_EQ(h0->isHidden() ? INT_MIN : h0->y(), c.header0);
        EXPECT_EQ(h1->isHidden() ? INT_MIN : h1->y(), c.header1);
        EXPECT_EQ(table.rectForHeaderInSection(1).top(), 566) << "content coordinates do not move";
        // Between a pinned header and the next one, only whole rows.
        if (h0->isHidden())
            continue;
        const int pinnedBottom = h0->y() + h0->height();
        for (ui::TableViewCell* cell : table.visibleCells()) {
            // A cell crossing the pinned header's bottom edge is partly covered; it must not also
            // reach the next header, which would leave only a slice of it in view.
            const bool passing = cell->y() < pinnedBottom && cell->y() + cell->height() > pinnedBottom;
            EXPECT_FALSE(passing && cell->y() + cell->height() >= h1->y())
                << "a slice of a row between the headers";
        }
    }

    // A tap on the pinned header selects nothing; just below it, the row under the finger.
    table.setContentOffset(QPoint(0, 100));
    // At offset 100, viewport y 10 lies inside the 26 px pinned header, so no row is hit.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(listing.events.filter("select").isEmpty());
    // Viewport y 40 is content y 140, and (140 − 26) / 54 rounds down to row 2 of section 0.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(listing.events.filter("select"), QStringList{"select 0.2"});

    TableView grouped(TableView::Style::Grouped);
    grouped.resize(320, 400);
    grouped.setDataSource(&listing);
    grouped.setDelegate(&listing);
    grouped.setContentOffset(QPoint(0, 100));
    // Grouped headers are not pinned: their on-screen y is their content top minus the offset.
    EXPECT_EQ(grouped.headerViewForSection(0)->y(), grouped.rectForHeaderInSection(0).top() - 100);
}

// Listing extended with a pull-to-refresh header. It feeds the header its scroll callbacks and
// answers the header's questions about loading state and last update time.
struct Refresher : Listing, ui::PullToRefreshHeaderDelegate {
    ui::PullToRefreshHeader* header = nullptr;
    bool loading = false;
    int refreshes = 0;
    void scrollViewDidScroll(TableView* t) override { header->refreshScrollViewDidScroll(t); }
    void scrollViewDidEndDraggingWillDecelerate(TableView* t, bool d) override {
        // Keeps Listing's drag-end entry, so events still records every drag.
        Listing::scrollViewDidEndDraggingWillDecelerate(t, d);
        header->refreshScrollViewDidEndDragging(t);
    }
    void pullToRefreshHeaderDidTriggerRefresh(ui::PullToRefreshHeader*) override {
        // Stays set until the test clears it, so another pull is refused while loading.
        loading = true;
        ++refreshes;
    }
    bool pullToRefreshHeaderDataSourceIsLoading(ui::PullToRefreshHeader*) override { return loading; }
    QDateTime pullToRefreshHeaderDataSourceLastUpdated(ui::PullToRefreshHeader*) override {
        // A fixed time from the test clock, so the last-updated text has a known source.
        return TestClock::start();
    }
};

TEST_F(Tables, PullPastTheThresholdRefreshesOnceUntilLoadingFinishes) {
    Refresher refresher;
    for (int i = 0; i < 20; ++i)
        refresher.files.append(QStringLiteral("f%1").arg(i));
    TableView pulled;
    pulled.resize(320, 400);
    refresher.header = new ui::PullToRefreshHeader(&pulled);
    refresher.header->setDelegate(&refresher);
    pulled.setDataSource(&refresher);
    pulled.setDelegate(&refresher);

    // A short pull springs back without refreshing.
    pulled.beginDragging();
    // 30 px is short of the refresh threshold, so the release springs back to 0.
    pulled.dragTo(-30);
    pulled.endDragging();
    EXPECT_EQ(refresher.refreshes, 0);
    EXPECT_EQ(pulled.contentOffset().y(), 0);

    pulled.beginDragging();
    // 80 px passes the threshold, so the header reads Pulling before the release and Loading after
    // it.
    pulled.dragTo(-80);
    EXPECT_EQ(refresher.header->state(), ui::PullToRefreshHeader::State::Pulling);
    pulled.endDragging();
    // Two full drags so far, each logged as a begin and an end.
    EXPECT_EQ(refresher.events, (QStringList{"drag begin", "drag end", "drag begin", "drag end"}));
    EXPECT_EQ(refresher.refreshes, 1);
    EXPECT_EQ(refresher.header->state(), ui::PullToRefreshHeader::State::Loading);
    EXPECT_EQ(pulled.contentOffset().y(), -ui::PullToRefreshHeader::kLoadingInset) << "the strip stays open";

    // A pull made during loading must not trigger a second refresh.
    pulled.beginDragging();
    pulled.dragTo(-90);
    pulled.endDragging();
    EXPECT_EQ(refresher.refreshes, 1) << "no second refresh while loading";

    refresher.loading = false;
    // Telling the header that loading has finished closes the strip and resets the state to
    // Normal.
    refresher.header->refreshScrollViewDataSourceDidFinishedLoading(&pulled);
    EXPECT_EQ(pulled.contentOffset().y(), 0);
    EXPECT_EQ(refresher.header->state(), ui::PullToRefreshHeader::State::Normal);
    EXPECT_TRUE(refresher.header->lastUpdatedText().startsWith("Last Updated: "));
}

} // namespace

TEST_F(Tables, EditModeRowsMoveByTheirGripAndDeleteByTheirControl) {
    make(3);
    table.show();
    table.setEditing(true);
    table.reloadData();
    const auto drag = [&](const IndexPath& from, const IndexPath& to, int x) {
        // Row rectangles are in content coordinates; subtracting the offset turns them into
        // viewport points for the mouse.
        const QPoint start(x, table.rectForRowAtIndexPath(from).center().y() - table.contentOffset().y());
        const QPoint end(x, table.rectForRowAtIndexPath(to).center().y() - table.contentOffset().y());
        QTest::mousePress(table.viewport(), Qt::LeftButton, {}, start);
        // A move halfway along carries the drag through the rows between start and end.
        QTest::mouseMove(table.viewport(), (start + end) / 2);
        QTest::mouseMove(table.viewport(), end);
        QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, end);
    };
    // 10 px from the right edge of the viewport, where the reorder grip is expected.
    const int grip = table.viewport()->width() - 10;
    drag({1, 2}, {1, 0}, grip);
    EXPECT_TRUE(listing.events.filter("move").isEmpty()) << "no grip without the source's consent";
    EXPECT_FALSE(table.cellForRowAtIndexPath({1, 2})->showsReorderControl());

    listing.movable = true;
    table.reloadData();
    EXPECT_TRUE(table.cellForRowAtIndexPath({1, 2})->showsReorderControl());
    EXPECT_TRUE(table.cellForRowAtIndexPath({1, 2})->showsDeleteControl());
    const QStringList before = listing.files;
    drag({1, 2}, {1, 0}, grip);
    EXPECT_EQ(listing.events.filter("move"), QStringList({"move 1.2 1.0"}));
    // Moving row 2 to row 0 shifts the first two rows down by one.
    EXPECT_EQ(listing.files, QStringList({before[2], before[0], before[1]}));
    EXPECT_FALSE(table.moveRowAtIndexPath({1, 0}, {0, 0})) << "rows stay in their section";

    // The delete control shows the Delete button; its tap commits.
    QTest::mouseClick(
        table.viewport(), Qt::LeftButton, {},
        QPoint(20, table.rectForRowAtIndexPath({1, 1}).center().y() - table.contentOffset().y()));
    // x 20 falls on the delete control at the row's left edge; tapping it shows a confirmation on
    // that row instead of committing.
    ASSERT_EQ(table.deleteConfirmationRow(), (IndexPath{1, 1}));
    table.tapDeleteConfirmation();
    // The commit names the row whose control was tapped.
    EXPECT_EQ(listing.events.filter("commit"), QStringList({"commit 1 1.1"}));
    table.setEditing(false);
    EXPECT_FALSE(table.tapDeleteControlAtIndexPath({1, 0})) << "only in edit mode";
    EXPECT_FALSE(table.moveRowAtIndexPath({1, 0}, {1, 1}));
}

TEST_F(Tables, ALeftSwipeOffersDeleteOnlyWhereTheSourceSupportsIt) {
    make(3);
    // The folders are set after make, and the reload below picks them up.
    listing.folders = {"locked", "open"};
    listing.lockedFolders = {0};
    table.show();
    table.reloadData();
    const auto swipe = [&](const IndexPath& ip, int dx) {
        const QPoint start =
            table.rectForRowAtIndexPath(ip).center() - QPoint(dx < 0 ? 0 : 60, table.contentOffset().y());
        QTest::mousePress(table.viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(table.viewport(), start + QPoint(dx / 2, 0));
        // A 2 px vertical drift at the end still leaves a horizontal swipe.
        QTest::mouseMove(table.viewport(), start + QPoint(dx, 2));
        QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, start + QPoint(dx, 2));
    };
    swipe({1, 1}, -80);
    EXPECT_FALSE(table.deleteConfirmationRow()) << "not without the source's support";

    listing.swipeToDelete = true;
    swipe({0, 0}, -80);
    // Folder 0 is locked, so it cannot be edited.
    EXPECT_FALSE(table.deleteConfirmationRow()) << "not on a row that cannot be edited";
    swipe({1, 1}, 80);
    EXPECT_FALSE(table.deleteConfirmationRow()) << "not to the right";
    swipe({1, 1}, -80);
    ASSERT_EQ(table.deleteConfirmationRow(), (IndexPath{1, 1}));
    EXPECT_TRUE(listing.events.filter("select").isEmpty()) << "a swipe is no tap";
    // A tap beside the button only takes it away.
    UiDriver::tapRow(table, {1, 0});
    EXPECT_FALSE(table.deleteConfirmationRow());
    EXPECT_TRUE(listing.events.filter("select").isEmpty());

    swipe({1, 2}, -80);
    ASSERT_NE(table.deleteConfirmationButton(), nullptr);
    // Clicking the confirmation button commits row 1.2 and removes the button.
    QTest::mouseClick(static_cast<QAbstractButton*>(table.deleteConfirmationButton()), Qt::LeftButton);
    EXPECT_EQ(listing.events.filter("commit"), QStringList({"commit 1 1.2"}));
    EXPECT_FALSE(table.deleteConfirmationRow());

    // Edit mode and reloads take the button away; edit mode offers none.
    ASSERT_TRUE(table.swipeRowAtIndexPath({1, 0}));
    table.setEditing(true);
    EXPECT_FALSE(table.deleteConfirmationRow());
    EXPECT_FALSE(table.swipeRowAtIndexPath({1, 0}));
    table.setEditing(false);
    ASSERT_TRUE(table.swipeRowAtIndexPath({1, 0}));
    table.reloadData();
    EXPECT_FALSE(table.deleteConfirmationRow());
}
