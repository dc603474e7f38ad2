/*
 * Exercises gesture recognizers on a scrolled table and on a plain widget, and checks which
 * popover dismissals reach the delegate. Swipes are driven by real mouse events through the table
 * viewport and by a direct swipe call. Taps come from mouse clicks and a hand-built double click,
 * and pinches from direct calls that carry a state. Each recognizer reports through its onAction
 * callback, which the tests use to count or record what fired.
 */
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/GestureRecognizer.h"
#include "ui/Popover.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using ui::GestureRecognizer;

namespace {

class Gestures : public UiTest {};

// A double-click as the window delivers it: press, release, double-click, release.
void doubleClick(QWidget& view, const QPoint& at) {
    // The events come in the order Qt delivers a real double click, so the first press and release
    // already look like a single tap before the double-click event arrives.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Buttons still held after each event: left on the press and the double click, none after
        // a release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, held, {});
        QApplication::sendEvent(&view, &event);
    }
}

struct Rows : ui::TableViewDataSource {
    // 100 rows, enough to scroll the table down by ten rows.
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 100; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                      const ui::IndexPath& ip) override {
        auto* cell = table->dequeueReusableCellWithIdentifier("r");
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, "r");
        cell->textLabel()->setText(QString::number(ip.row));
        return cell;
    }
};

TEST_F(Gestures, SwipesAreRecognisedByDirectionAndFindTheirRowUnderScrolling) {
    Rows rows;
    ui::TableView table;
    table.resize(320, 400);
    table.setDataSource(&rows);
    table.show();
    // Scrolls by exactly ten rows, so viewport positions map to rows ten further down.
    table.setContentOffset(QPoint(0, table.rowHeight() * 10));

    auto* swipe =
        new ui::SwipeGestureRecognizer(ui::SwipeGestureRecognizer::Right | ui::SwipeGestureRecognizer::Left);
    swipe->addToView(&table);
    std::optional<ui::IndexPath> swiped;
    swipe->onAction = [&](GestureRecognizer* g) {
        swiped = table.indexPathForRowAtPoint(g->locationInView(&table));
    };
    // Five pixels into the third visible row, at viewport y = 2 × rowHeight + 5. After the ten-row
    // offset that point lies over row 2 + 10 = 12 of section 0.
    const QPoint start(60, table.rowHeight() * 2 + 5);
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, start);
    // An 80 px move to the right with a 3 px drift, which counts as a rightward swipe.
    QTest::mouseMove(table.viewport(), start + QPoint(80, 3));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, start + QPoint(80, 3));
    ASSERT_TRUE(swiped);
    EXPECT_EQ(*swiped, (ui::IndexPath{0, 12}));
    EXPECT_FALSE(table.indexPathForSelectedRow()) << "a swipe is not a tap";

    swiped.reset();
    // With only Left allowed, a direct rightward swipe must not fire the action.
    swipe->setDirection(ui::SwipeGestureRecognizer::Left);
    swipe->swipe(start, ui::SwipeGestureRecognizer::Right);
    EXPECT_FALSE(swiped);
}

TEST_F(Gestures, TapsNeedTheirCountAndPinchesMultiplyTheirScale) {
    QWidget view;
    view.resize(200, 200);
    ui::TapGestureRecognizer single(1);
    ui::TapGestureRecognizer twice(2);
    single.addToView(&view);
    twice.addToView(&view);
    int singles = 0;
    int doubles = 0;
    single.onAction = [&](GestureRecognizer*) { ++singles; };
    twice.onAction = [&](GestureRecognizer*) { ++doubles; };
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(singles, 1);
    // Its first click is a single tap; the release of its second is not.
    doubleClick(view, QPoint(50, 50));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(singles, 2);
    // A single tap is not enough for a recognizer that needs two.
    twice.tap(QPoint(1, 1), 1);
    EXPECT_EQ(doubles, 1);

    ui::PinchGestureRecognizer pinch;
    QList<double> scales;
    pinch.onAction = [&](GestureRecognizer* g) {
        scales.append(static_cast<ui::PinchGestureRecognizer*>(g)->scale());
    };
    pinch.pinch(1.0, GestureRecognizer::State::Began);
    pinch.pinch(2.0, GestureRecognizer::State::Changed);
    pinch.pinch(1.5, GestureRecognizer::State::Changed);
    // Each step multiplies the running scale: Began gives 1.0, then 1.0 × 2.0 = 2.0, then 2.0 ×
    // 1.5 = 3.0.
    EXPECT_EQ(scales, (QList<double>{1.0, 2.0, 3.0}));
}

struct PopoverWatcher : ui::PopoverDelegate {
    // Counts delegate dismissal callbacks only.
    int dismissed = 0;
    void popoverControllerDidDismissPopover(ui::Popover*) override { ++dismissed; }
};

TEST_F(Gestures, PopoverReportsOnlyTheUsersDismissal) {
    ui::Window window;
    ui::ViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    ui::ViewController content;
    ui::Popover popover(&content);
    PopoverWatcher watcher;
    popover.setDelegate(&watcher);
    popover.presentFromRectInView(QRect(10, 10, 40, 40), root.view(), true);
    EXPECT_TRUE(popover.isPopoverVisible());
    EXPECT_TRUE(content.isOnScreen());
    // A dismissal made from code must not reach the delegate; only the later tap outside counts.
    popover.dismissPopoverAnimated(true);
    EXPECT_EQ(watcher.dismissed, 0);
    EXPECT_FALSE(content.isOnScreen());
    popover.presentFromRectInView(QRect(10, 10, 40, 40), root.view(), true);
    popover.tapOutside();
    EXPECT_EQ(watcher.dismissed, 1);
    EXPECT_FALSE(popover.isPopoverVisible());
}

} // namespace
