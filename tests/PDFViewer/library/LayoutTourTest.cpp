/*
 * Runs the main screens on each device in kDevices, in portrait and then landscape, and saves a
 * screenshot of each state for review by eye. Every pass configures the device, launches a new
 * app, fills Documents with a fixed mix of folders and files, and quits at the end. So no pass
 * inherits state from the one before. The pass walks, in order, the list, the transfer panel, the
 * cloud action sheet, a row swipe, edit mode, pull-to-refresh, the PDF viewer and its thumbnails.
 * prefix names each shot after the device and orientation of the pass.
 */
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "pdf/PdfViewDocument.h"
#include "pdf/PdfViewScreen.h"
#include "pdf/PdfViewerWidget.h"
#include "support/AppHarness.h"
#include "support/PdfFixtures.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Toolbar.h"

#include <QDir>

using fnd::Paths;

namespace {

// The family and the height that useDevice receives, plus the name used in screenshot file names.
struct DeviceCase {
    const char* name;
    fnd::DeviceFamily family;
    int height;
};

const DeviceCase kDevices[] = {{"ipad", fnd::DeviceFamily::iPad, 1024},
                               {"iphone", fnd::DeviceFamily::iPhone, 480},
                               {"iphone-568h", fnd::DeviceFamily::iPhone, 568}};

// Walks the main screens on every device and orientation and saves what each shows
// (build/tests/screenshots/tour-*) for a look by eye.
class LayoutTourTest : public AppTest {
  protected:
    MTViewController& list() const { return *topList(); }
    ui::TableView& table() const { return *list().tableViewFilesndFolder; }

    void fillLibrary() {
        const QString docs = Paths::documents();
        makeFolder(docs + "/Empty folder");
        makeFile(docs + "/Invoices/2025-01.pdf", 120000);
        makeFile(docs + "/A very long file name that never ends in sight of the edge.pdf", 56000);
        makeFile(docs + "/README", 900);
        makeFile(docs + "/Budget 2026.xlsx", 23000);
        makeFile(docs + "/Meeting notes.txt", 2100);
        PdfFixtures::writeNumberedPdf(docs + "/The Shooting Star and other stories.pdf", 9);
    }
    // Looks in the folder rows (section 0) and then the file rows (section 1). A missing name
    // gives row -1 in section 0, which callers pass on unchecked.
    ui::IndexPath rowOf(const QString& name) const {
        for (int section = 0; section < 2; ++section) {
            const QList<FileEntry>& rows = section == 0 ? list().arrDictFolder : list().arrDictFiles;
            for (int r = 0; r < rows.size(); ++r)
                if (rows[r].filename == name)
                    return {section, r};
        }
        return {0, -1};
    }
    void shot(const QString& name) {
        const QString dir = QDir::currentPath() + "/screenshots";
        EXPECT_TRUE(UiDriver::screenshot(*delegate->window, dir + "/tour-" + prefix + "-" + name + ".png"));
    }

    // Set at the top of each pass, before the first shot() reads it.
    QString prefix;
};

TEST_F(LayoutTourTest, MainScreensOnEveryDevice) {
    for (const DeviceCase& device : kDevices) {
        for (const bool landscape : {false, true}) {
            useDevice(device.family, device.height);
            launch();
            fillLibrary();
            // The files were made after launch, so the directory is read again before anything is
            // drawn.
            list().getAlltheFilesAndFolderFromDirectory();
            if (landscape)
                delegate->window->rotateTo(fnd::Orientation::LandscapeLeft);
            // Advances the test clock so that timed work from launch and rotation has run before
            // the first screenshot.
            TestClock::advance(1);
            prefix = QString::fromLatin1(device.name) + (landscape ? "-landscape" : "-portrait");

            shot("list");
            list().ToolbarButton(MTViewController::Downloads);
            shot("transfer");
            // The download panel's button with tag 3 raises the action sheet that the next shot
            // captures as "cloud-menu".
            for (ui::Button* b : list().downloadView->findChildren<ui::Button*>())
                if (b->tag() == 3)
                    b->tap();
            shot("cloud-menu");
            ASSERT_NE(UiDriver::actionSheet(), nullptr);
            // The last sheet button is tapped and the panel hidden, so the swipe starts on the
            // bare list.
            UiDriver::tapSheet(UiDriver::actionSheet()->numberOfButtons() - 1);
            list().downloadView->hide();

            // The row centre is in content coordinates. Subtracting contentOffset turns it into a
            // point inside the visible table.
            list().swipeRecognizers().last()->swipe(
                table().rectForRowAtIndexPath(rowOf("Budget 2026.xlsx")).center() - table().contentOffset(),
                ui::SwipeGestureRecognizer::Left);
            shot("swipe");
            list().hideSwipeViewAtOnce();

            list().Editing();
            UiDriver::tapRow(table(), rowOf("Meeting notes.txt"));
            shot("edit");
            list().Editing();

            // Dragging 150 past the top shows the pull-to-refresh state for the shot, before the
            // drag is released.
            table().beginDragging();
            table().dragTo(-150);
            shot("pull");
            table().endDragging();
            TestClock::advance(1);

            UiDriver::tapRow(table(), rowOf("The Shooting Star and other stories.pdf"));
            TestClock::advance(1);
            auto* viewer = qobject_cast<pdf::PdfViewScreen*>(driver().topScreen());
            // prefix is streamed so that a failure names the device and orientation.
            EXPECT_NE(viewer, nullptr) << prefix.toStdString();
            if (viewer) {
                shot("pdf");
                viewer->viewer()->showPanel(pdf::PdfViewerWidget::Panel::Thumbnails);
                TestClock::advance(1);
                shot("thumbnails");
            }
            quit();
        }
    }
}

} // namespace
