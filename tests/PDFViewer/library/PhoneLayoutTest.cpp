/*
 * Checks how the main file list lays out on three devices, in portrait and landscape: what fits on
 * screen, what gets elided and which images are drawn. The fixture always works on the top list
 * controller. start() relaunches on a device and turns it when asked, and fillLibrary() writes a
 * mixed Documents folder and re-lists it. Each test drives the list through its own action
 * methods, such as ToolbarButton, Editing and BtnMoveClicked. It then measures widget geometry,
 * compares images or tooltips, or saves screenshots for review by eye.
 */
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewScreen.h"
#include "pdf/PdfViewerWidget.h"
#include "shared/AddNewFolderViewController.h"
#include "support/AppHarness.h"
#include "support/PdfFixtures.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/TableViewCell.h"
#include "ui/Toolbar.h"

#include <QDir>

using fnd::Paths;

namespace {

// One device under test: its name goes into trace messages and screenshot names, and its family
// and height are handed to useDevice.
struct DeviceCase {
    const char* name;
    fnd::DeviceFamily family;
    int height;
};
// Every device loop runs these three entries in this order; the two iPhone entries differ only in
// height, 480 against 568.
const DeviceCase kDevices[] = {{"ipad", fnd::DeviceFamily::iPad, 1024},
                               {"iphone", fnd::DeviceFamily::iPhone, 480},
                               {"iphone-568h", fnd::DeviceFamily::iPhone, 568}};

// The main list on every device and orientation: what fits, what is elided, what is drawn.
class PhoneLayoutTest : public AppTest {
  protected:
    // Dereferences topList() without a check, so a test must have launched before any helper that
    // goes through list().
    MTViewController& list() const { return *topList(); }
    ui::TableView& table() const { return *list().table(); }
    // Re-reads the current directory, so files written to disk after launch show up as rows.
    void relist() { list().getAlltheFilesAndFolderFromDirectory(); }
    // Launches on the device, turned to landscape when asked.
    void start(const DeviceCase& device, bool landscape) {
        // Quitting first makes each pass of a device loop start a fresh app on the new device
        // instead of reusing the previous launch.
        quit();
        useDevice(device.family, device.height);
        launch();
        if (landscape)
            delegate->window->rotateTo(fnd::Orientation::LandscapeLeft);
        // One clock step and a flush of deferred deletes let the rotation and any queued removals
        // finish before the tests measure anything.
        TestClock::advance(1);
        UiDriver::flushDeletes();
    }
    // Finds the name in fileEntries() and asks the table for the cell at that row of section 1,
    // the files section. It returns null when no entry has that exact name.
    ui::TableViewCell* fileCell(const QString& name) {
        for (int r = 0; r < list().fileEntries().size(); ++r)
            if (list().fileEntries()[r].filename == name)
                return table().cellForRowAtIndexPath({1, r});
        return nullptr;
    }
    // Covers the cases the layout tests need: an empty folder, a nested file, a very long name, a
    // name with no extension, several extensions and a nine-page PDF that the tour opens.
    void fillLibrary() {
        const QString docs = Paths::documents();
        makeFolder(docs + "/Empty folder");
        makeFile(docs + "/Invoices/2025-01.pdf", 120000);
        makeFile(docs + "/A very long file name that never ends in sight of the edge.pdf", 56000);
        makeFile(docs + "/README", 900);
        makeFile(docs + "/Budget 2026.xlsx", 23000);
        makeFile(docs + "/Meeting notes.txt", 2100);
        PdfFixtures::writeNumberedPdf(docs + "/The Shooting Star and other stories.pdf", 9);
        relist();
    }
    ui::IndexPath rowOf(const QString& name) const { return AppTest::rowOf(list(), name); }
    // Saves under <working dir>/screenshots as tour-<prefix>-<name>.png, for example
    // tour-iphone-landscape-list.png.
    void shot(const QString& prefix, const QString& name) {
        const QString dir = QDir::currentPath() + "/screenshots";
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/tour-" + prefix + "-" + name + ".png"));
    }
    // Returns the first child of type T, searched recursively, whose text() equals text exactly,
    // or null when there is none.
    template <class T> T* find(QWidget* in, const QString& text) {
        for (T* w : in->findChildren<T*>())
            if (w->text() == text)
                return w;
        return nullptr;
    }
};

// For each of the six device and orientation pairs, opens the Downloads panel. The panel must lie
// within the list's view and hold exactly seven buttons, each visible and inside the panel.
TEST_F(PhoneLayoutTest, TheTransferPanelFitsEveryScreen) {
    for (const DeviceCase& device : kDevices)
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(std::string(device.name) + (landscape ? " landscape" : " portrait"));
            start(device, landscape);
            list().ToolbarButton(MTViewController::Downloads);
            QWidget* panel = list().downloadPanel();
            ASSERT_TRUE(panel->isVisible());
            const QRect screen = list().view()->rect();
            EXPECT_TRUE(screen.contains(panel->geometry()))
                << "panel at " << panel->x() << "," << panel->y() << " " << panel->width() << "x"
                << panel->height();
            const auto buttons = panel->findChildren<ui::Button*>();
            EXPECT_EQ(buttons.size(), 7);
            for (ui::Button* b : buttons) {
                EXPECT_TRUE(b->isVisible()) << b->title().toStdString();
                EXPECT_TRUE(panel->rect().contains(b->geometry())) << b->title().toStdString();
                // A button may be up to 12 narrower than its size hint: with a hint of 90, a width
                // of 78 passes and 77 fails.
                EXPECT_GE(b->width(), b->sizeHint().width() - 12) << b->title().toStdString();
            }
        }
}

// Runs on each device, both with and without edit mode, since editing changes the width left for
// the name.
TEST_F(PhoneLayoutTest, LongNamesEndBeforeTheDisclosureMarkWithTheirExtension) {
    const QString longName = "A very long file name that never ends in sight of the edge.pdf";
    for (const DeviceCase& device : kDevices)
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(std::string(device.name) + (editing ? " editing" : ""));
            start(device, false);
            makeFile(Paths::documents() + "/" + longName, 10);
            relist();
            if (editing)
                list().Editing();
            // Flushed after Editing so the cells it replaced are gone before fileCell looks one
            // up.
            UiDriver::flushDeletes();
            ui::TableViewCell* cell = fileCell(longName);
            ASSERT_NE(cell, nullptr);
            auto* name = find<ui::Label>(cell->contentView(), longName);
            ASSERT_NE(name, nullptr);
            // The label's right edge must stay within the content view.
            EXPECT_LE(name->geometry().right(), cell->contentView()->width());
            // Recomputes what the label really draws: its fitted font, its line-break mode used as
            // the elide mode, and the width of its contents rect. When the whole name fits, shown
            // equals longName.
            const QString shown =
                QFontMetrics(name->fittedFont())
                    .elidedText(name->text(), name->lineBreakMode(), name->contentsRect().width());
            // Only phones must cut the name. The prefix and suffix checks below hold on every
            // device, so any cut must fall in the middle of the name.
            if (device.family == fnd::DeviceFamily::iPhone) {
                EXPECT_NE(shown, longName) << "too long for a phone";
            }
            EXPECT_TRUE(shown.endsWith(".pdf")) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith("A very")) << shown.toStdString();
        }
}

// Identifies the file icon as the image view at exactly (10,10) with size 40x40. An empty QImage
// comes back when none is there, and it then fails to match either expected icon.
TEST_F(PhoneLayoutTest, AFileWithoutAnExtensionShowsTheOtherFileIcon) {
    launch();
    makeFile(Paths::documents() + "/README", 10);
    makeFile(Paths::documents() + "/Letter.docx", 10);
    relist();
    const QImage other = ui::Image::named("btnotherfile-ipad.png").image();
    const QImage word = ui::Image::named("docx.png").image();
    const auto iconOf = [&](const QString& file) {
        for (auto* view : fileCell(file)->contentView()->findChildren<ui::ImageView*>())
            if (view->geometry() == QRect(10, 10, 40, 40))
                return view->image().image();
        return QImage();
    };
    EXPECT_EQ(iconOf("README"), other);
    EXPECT_EQ(iconOf("Letter.docx"), word);
}

TEST_F(PhoneLayoutTest, SectionHeadersSpanTheRowInEveryOrientation) {
    for (const DeviceCase& device : kDevices)
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(std::string(device.name) + (landscape ? " landscape" : " portrait"));
            start(device, landscape);
            const int width = table().width();
            // The header comes back into a unique_ptr, so each pass deletes its own header.
            std::unique_ptr<QWidget> header(list().tableViewViewForHeaderInSection(&table(), 1));
            // The art, carried on by its plain right end where the screen is wider than it.
            const auto images = header->findChildren<ui::ImageView*>();
            ASSERT_FALSE(images.isEmpty());
            ui::ImageView* art = images.first();
            // The union of all image rects must be exactly one band, the table's width wide and
            // kHeaderHeight tall. The first image starts at the origin and is scaled to fill.
            QRect band;
            for (ui::ImageView* image : images)
                band |= image->geometry();
            EXPECT_EQ(band, QRect(0, 0, width, MTViewController::kHeaderHeight));
            EXPECT_EQ(art->geometry().topLeft(), QPoint(0, 0));
            EXPECT_EQ(art->contentMode(), ui::ImageView::ContentMode::ScaleToFill);
            // For example, iPhone portrait expects "seprator2-iphone.png" and iPad landscape
            // expects "seprator2landscape-ipad.png".
            const QString expected = QStringLiteral("seprator2%1-%2.png")
                                         .arg(landscape ? "landscape" : "",
                                              device.family == fnd::DeviceFamily::iPad ? "ipad" : "iphone");
            EXPECT_EQ(art->image().image(), ui::Image::named(expected).image()) << expected.toStdString();
            auto* count = header->findChild<ui::Label*>();
            ASSERT_NE(count, nullptr);
            // The count label must end within the table width.
            EXPECT_LE(count->geometry().right(), width);
        }
}

// The sort control sits 6 in from the right of its bar. right() is left+width-1, hence the +1: on
// a 320-wide bar, right() must be 313.
TEST_F(PhoneLayoutTest, TheSearchAndEditSegmentKeepsItsPlaceAfterMoveAndBack) {
    launch();
    makeFile(Paths::documents() + "/a.txt", 1);
    relist();
    QWidget* segment = list().sortControl();
    const int barWidth = segment->parentWidget()->width();
    EXPECT_EQ(segment->geometry().right() + 1, barWidth - 6);
    list().Editing();
    // Selects the last row of section 1, the last file, so the Move sheet has something to act on.
    UiDriver::tapRow(table(), {1, int(list().fileEntries().size()) - 1});
    list().BtnMoveClicked();
    // Move must present exactly one modal. Dismissing it must leave the control where it was, and
    // 100 wide.
    ASSERT_EQ(driver().modalStack().size(), 1);
    list().dismissViewControllerAnimated(false);
    UiDriver::flushDeletes();
    EXPECT_EQ(segment->geometry().right() + 1, barWidth - 6);
    EXPECT_EQ(segment->width(), 100);
}

// list() now returns the pushed controller. Its first left item must carry the back shape, and
// tapping it pops back to one controller.
TEST_F(PhoneLayoutTest, InsideThePrivateFolderTheWayBackHasTheArrowShape) {
    launch();
    auto next = std::make_unique<MTViewController>();
    next->setCurrentPath(Paths::privateFolder());
    nav().pushViewController(std::move(next), false);
    ui::BarButtonItem* back = list().navigationItem().leftBarButtonItems().value(0);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->hasBackShape());
    back->tap();
    EXPECT_EQ(nav().viewControllers().size(), 1);
}

// After a drag of 300 above the top, the band's top must sit at or above 0. Its bottom must reach
// within 2 of the drag, so bottom()+1 must be at least 298.
TEST_F(PhoneLayoutTest, PullToRefreshShowsItsBandAllTheWayUp) {
    launch();
    table().beginDragging();
    table().dragTo(-300);
    QWidget* band = list().refreshHeader();
    EXPECT_LE(band->geometry().top(), 0) << "no gap above the band";
    EXPECT_GE(band->geometry().bottom() + 1, 300 - 2);
    table().endDragging();
    // Advancing the clock after the release lets whatever the release started run before teardown.
    TestClock::advance(1);
}

// The loop runs portrait before landscape, so portrait[section] is always filled before the
// landscape pass compares against it.
TEST_F(PhoneLayoutTest, SectionHeadersShowTheirTitleInTheSamePlaceInEveryOrientation) {
    for (const DeviceCase& device : kDevices) {
        QImage portrait[2];
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(std::string(device.name) + (landscape ? " landscape" : " portrait"));
            start(device, landscape);
            fillLibrary();
            for (int section = 0; section < 2; ++section) {
                const QRect first = table().rectForRowAtIndexPath({section, 0});
                // Scrolls so the section's first row lies one header height below the top, clamped
                // at 0, keeping the header on screen so headerViewForSection can return it.
                table().setContentOffset(QPoint(0, std::max(0, first.y() - MTViewController::kHeaderHeight)));
                QWidget* header = table().headerViewForSection(section);
                ASSERT_NE(header, nullptr);
                // The icon and the title ("FOLDERS", "FILES") sit in the left part of the band.
                const QImage left = header->grab(QRect(0, 0, 150, header->height())).toImage();
                // Only the left 150 columns are compared, because the band's width differs between
                // orientations.
                if (!landscape)
                    portrait[section] = left;
                else
                    EXPECT_EQ(left, portrait[section]) << "section " << section;
            }
        }
    }
}

TEST_F(PhoneLayoutTest, IconButtonsNameTheirActions) {
    launch();
    for (ui::BarButtonItem* item : list().listToolbar()->items())
        if (!item->isSpace()) {
            EXPECT_FALSE(item->toolTip().isEmpty()) << item->tag();
        }
    for (ui::BarButtonItem* item : list().editBarButtons())
        EXPECT_FALSE(item->toolTip().isEmpty());
    EXPECT_EQ(list().settingsButton()->toolTip(), "Settings");
    for (ui::Button* b : list().swipeView()->findChildren<ui::Button*>())
        EXPECT_FALSE(b->toolTip().isEmpty());
}

// Walks the main screens on every device and orientation and saves what each shows
// (build/tests/screenshots/tour-*) for a look by eye.
TEST_F(PhoneLayoutTest, ScreenshotsOfTheMainScreensOnEveryDevice) {
    // Each pass relaunches and refills the library, so every set of shots starts from the same
    // files.
    for (const DeviceCase& device : kDevices)
        for (const bool landscape : {false, true}) {
            start(device, landscape);
            fillLibrary();
            const QString prefix =
                QString::fromLatin1(device.name) + (landscape ? "-landscape" : "-portrait");
            shot(prefix, "list");
            list().ToolbarButton(MTViewController::Downloads);
            shot(prefix, "transfer");
            // Taps the panel button tagged 3; the sheet it must bring up is shot and then checked
            // to exist.
            for (ui::Button* b : list().downloadPanel()->findChildren<ui::Button*>())
                if (b->tag() == 3)
                    b->tap();
            shot(prefix, "cloud-menu");
            ASSERT_NE(UiDriver::actionSheet(), nullptr);
            // Taps the sheet's last button and hides the panel, so the next shots start from the
            // plain list.
            UiDriver::tapSheet(UiDriver::actionSheet()->numberOfButtons() - 1);
            list().downloadPanel()->hide();

            const QRect swiped = table().rectForRowAtIndexPath(rowOf("Budget 2026.xlsx"));
            // Scrolls the row to 90 below the top, or to 0, and swipes left at its centre.
            // Subtracting the content offset turns the row rect, given in content coordinates,
            // into viewport coordinates.
            table().setContentOffset(QPoint(0, std::max(0, swiped.y() - 90)));
            list().swipeRecognizers().last()->swipe(swiped.center() - table().contentOffset(),
                                                    ui::SwipeGestureRecognizer::Left);
            shot(prefix, "swipe");
            list().hideSwipeViewAtOnce();
            table().setContentOffset(QPoint(0, 0));

            // Editing toggles the mode: this call turns it on and the later call turns it off.
            list().Editing();
            UiDriver::tapRow(table(), rowOf("Meeting notes.txt"));
            shot(prefix, "edit");
            list().Editing();

            table().beginDragging();
            table().dragTo(-150);
            shot(prefix, "pull");
            table().endDragging();
            TestClock::advance(1);

            // Pushes the private folder, shoots it and pops it. The flush then removes the popped
            // controller before the next row lookup.
            auto privateList = std::make_unique<MTViewController>();
            privateList->setCurrentPath(Paths::privateFolder());
            nav().pushViewController(std::move(privateList), false);
            shot(prefix, "private");
            nav().popViewControllerAnimated(false);
            UiDriver::flushDeletes();

            // Opening the nine-page PDF must put a PdfViewScreen on top; its thumbnails panel is
            // then shot as well.
            UiDriver::tapRow(table(), rowOf("The Shooting Star and other stories.pdf"));
            TestClock::advance(1);
            auto* viewer = qobject_cast<pdf::PdfViewScreen*>(driver().topScreen());
            ASSERT_NE(viewer, nullptr) << prefix.toStdString();
            shot(prefix, "pdf");
            viewer->viewer()->showPanel(pdf::PdfViewerWidget::Panel::Thumbnails);
            TestClock::advance(1);
            shot(prefix, "thumbnails");
        }
}

} // namespace
