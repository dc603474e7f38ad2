#include "support/UiTest.h"
#include "ui/BarButtonItem.h"
#include "ui/BarButtonView.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/SegmentedControl.h"
#include "ui/Toolbar.h"

#include <QObject>

namespace {

class BarLayout : public UiTest {};

QWidget* viewOf(ui::BarButtonItem* item) {
    return item->widget();
}

// Flexible spaces share the bar: the first item sits one margin from the left edge and the
// last one margin from the right, on every screen width.
TEST_F(BarLayout, ToolbarItemsSpreadFromEdgeToEdge) {
    QObject owner;
    for (const int width : {320, 480, 568, 768, 1024}) {
        SCOPED_TRACE(width);
        ui::Toolbar bar;
        QList<ui::BarButtonItem*> items;
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                items << new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, &owner);
            items << new ui::BarButtonItem(ui::Image::named("toolbar-sort.png"),
                                           ui::BarButtonItem::Style::Plain, &owner);
        }
        bar.setItems(items);
        bar.resize(width, ui::Toolbar::kHeight);
        bar.show();
        const QRect first = viewOf(items.first())->geometry();
        const QRect last = viewOf(items.last())->geometry();
        EXPECT_EQ(first.left(), 8);
        EXPECT_EQ(last.right() + 1, width - 8);
        // Evenly spread: the gaps differ by at most a point of rounding.
        int smallest = width, largest = 0, previousRight = first.right();
        for (qsizetype i = 2; i < items.size(); i += 2) {
            const QRect r = viewOf(items[i])->geometry();
            smallest = std::min(smallest, r.left() - previousRight);
            largest = std::max(largest, r.left() - previousRight);
            previousRight = r.right();
        }
        EXPECT_LE(largest - smallest, 1);
    }
}

// A custom view of fixed size (the list's search/edit segment) keeps its place at the right
// margin, whatever its size hint says after its titles change.
TEST_F(BarLayout, AFixedSizeCustomViewSitsAtTheRightMargin) {
    QObject owner;
    ui::NavigationItem item(&owner);
    auto* segment = new ui::SegmentedControl({QString(), "Edit"});
    segment->setFixedSize(100, 34);
    item.setRightBarButtonItem(new ui::BarButtonItem(segment, &owner));
    ui::NavigationBar bar;
    bar.resize(320, ui::NavigationBar::kHeight);
    bar.setItem(&item, {});
    EXPECT_EQ(segment->geometry().right() + 1, 320 - 6);
    segment->setTitleForSegmentAtIndex("A much longer title", 1);
    item.setTitle("Documents");
    EXPECT_EQ(segment->geometry().right() + 1, 320 - 6);
    EXPECT_EQ(segment->width(), 100);
}

// Icon buttons name their action on hover; a disabled one still stands out from the bar.
TEST_F(BarLayout, IconButtonsHaveTooltipsAndReadableDisabledState) {
    QObject owner;
    auto* item = new ui::BarButtonItem(ui::Image::named("editbar-delete.png"),
                                       ui::BarButtonItem::Style::Plain, &owner);
    item->setToolTip("Delete");
    ui::Toolbar bar;
    bar.setItems({item});
    bar.resize(320, ui::Toolbar::kHeight);
    EXPECT_EQ(viewOf(item)->toolTip(), "Delete");

    // The icon's strongest difference from the bar colour around it.
    const auto contrast = [&] {
        const QImage shot = bar.grab().toImage();
        const QRect r = viewOf(item)->geometry();
        const int background =
            qGray(shot.pixel(r.left() - 3 < 0 ? r.right() + 3 : r.left() - 3, r.center().y()));
        int most = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                most = std::max(most, std::abs(qGray(shot.pixel(x, y)) - background));
        return most;
    };
    EXPECT_GT(contrast(), 80);
    item->setEnabled(false);
    EXPECT_GT(contrast(), 45) << "a disabled icon is dimmed, not washed into the bar";
}

// A bar item that leads back up is drawn with the back button's arrow shape.
TEST_F(BarLayout, ABackShapedItemDrawsTheArrow) {
    QObject owner;
    auto* item = new ui::BarButtonItem("Documents", ui::BarButtonItem::Style::Bordered, &owner);
    ui::Toolbar bar;
    bar.setItems({item});
    bar.resize(320, ui::Toolbar::kHeight);
    const QWidget* view = viewOf(item);
    // The arrow's point: at the left edge, mid-height, the fill reaches the edge only in the middle.
    const auto leftEdgeFilled = [&](int y) {
        const QImage shot = bar.grab().toImage();
        const QColor at = shot.pixelColor(view->x() + 2, view->y() + y);
        const QColor bg = shot.pixelColor(view->x() - 3, view->y() + y);
        return std::abs(at.lightness() - bg.lightness()) > 12;
    };
    const bool squareTop = leftEdgeFilled(3);
    item->setBackShape(true);
    EXPECT_TRUE(squareTop);
    EXPECT_FALSE(leftEdgeFilled(3)) << "the top-left corner is cut away by the arrow";
    EXPECT_TRUE(leftEdgeFilled(view->height() / 2));
}

// The photo list's bar item: its title beside three right-hand buttons.
void photoListItem(ui::NavigationItem& item, QObject& owner) {
    item.setTitle("PDF from Photos");
    QList<ui::BarButtonItem*> right;
    for (const char* title : {"Save", "Edit"})
        right << new ui::BarButtonItem(title, ui::BarButtonItem::Style::Bordered, &owner);
    right << new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Add, &owner);
    item.setRightBarButtonItems(right);
}

} // namespace

// A long back title gives way to "Back" only when the screen's title would not fit beside it.
TEST_F(BarLayout, ALongBackTitleShortensOnlyWhenTheTitleHasNoRoom) {
    struct Row {
        int width;
        const char* back;
        QString expected;
    };
    const Row rows[] = {{320, "Documents", "Back"}, {768, "Documents", "Documents"}, {320, "Docs", "Docs"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        QObject owner;
        ui::NavigationItem item(&owner);
        photoListItem(item, owner);
        ui::NavigationBar bar;
        bar.resize(r.width, ui::NavigationBar::kHeight);
        bar.setItem(&item, r.back);
        bar.show();
        EXPECT_EQ(bar.backButtonTitle(), r.expected);
    }
}

TEST_F(BarLayout, ATitleWithNoRoomGivesWayToTheShortTitle) {
    struct Row {
        int width;
        QString shortTitle, expected;
    };
    const Row rows[] = {{320, "PDF", "PDF"}, {768, "PDF", "PDF from Photos"}, {320, "", "PDF from Photos"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        QObject owner;
        ui::NavigationItem item(&owner);
        photoListItem(item, owner);
        item.setShortTitle(r.shortTitle);
        ui::NavigationBar bar;
        bar.resize(r.width, ui::NavigationBar::kHeight);
        bar.setItem(&item, "Documents");
        bar.show();
        EXPECT_EQ(bar.titleText(), r.expected);
    }
}
