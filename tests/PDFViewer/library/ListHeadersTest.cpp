#include "library/MTViewController.h"
#include "support/LibraryListTest.h"
#include "ui/TableView.h"

// The main list scrolled so that the folders end near the top: the folder header rides up on
// the last folder row, and no slice of a row shows between the two headers.
class ListHeadersTest : public LibraryListTest {};

TEST_F(ListHeadersTest, NoSliceOfARowBetweenThePinnedHeaders) {
    for (const ShotDevice& device : shotDevices()) {
        for (const bool landscape : {false, true}) {
            const QString suffix = relaunchTurned(device, landscape);
            for (int i = 0; i < 12; ++i)
                makeFolder(docs + QStringLiteral("/Folder %1").arg(i, 2, 10, QLatin1Char('0')));
            for (int i = 0; i < 12; ++i)
                makeFile(docs + QStringLiteral("/File %1.pdf").arg(i, 2, 10, QLatin1Char('0')), 100);
            relist();
            ui::TableView& t = table();
            const int files = t.rectForHeaderInSection(1).top();
            // Every offset around the end of the folders: the last folder row is whole or
            // gone above the top; it is never cut off by the folder header.
            for (int d = -100; d <= 0; d += 4) {
                SCOPED_TRACE(testing::Message() << suffix.toStdString() << " " << d);
                t.setContentOffset(QPoint(0, files + d));
                const QWidget* folders = t.headerViewForSection(0);
                const QWidget* filesHeader = t.headerViewForSection(1);
                if (!folders->isVisible())
                    continue;
                const int pinnedBottom = folders->y() + folders->height();
                for (ui::TableViewCell* cell : t.visibleCells()) {
                    const bool passing =
                        cell->y() < pinnedBottom && cell->y() + cell->height() > pinnedBottom;
                    EXPECT_FALSE(passing && cell->y() + cell->height() >= filesHeader->y());
                }
            }
            t.setContentOffset(QPoint(0, files - 75));
            TestClock::advance(1);
            EXPECT_TRUE(UiDriver::screenshot(*delegate->window,
                                             screenshotDir() + "/list-headers-" + suffix + ".png"));
        }
    }
}
