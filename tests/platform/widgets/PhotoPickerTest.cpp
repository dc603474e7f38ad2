/*
 * Checks the photo picker's thumbnails of palette pictures and captures its grid at several device
 * sizes. Both tests write pictures into a Pictures folder under the test home, let the picker
 * build thumbnails, then wait on the global thread pool and deliver posted events before reading
 * any results.
 */
#include "widgets/PhotoPicker.h"
#include "support/UiDriver.h"
#include "support/UiTest.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QThreadPool>

namespace {

class PhotoPickerTest : public UiTest {};

// A 1-bit palette picture and a coloured palette one look like themselves when small: the
// thumbnail of one-pixel black and white squares is an even grey, not scattered dots.
TEST_F(PhotoPickerTest, LowBitDepthPicturesKeepTheirLookInTheirThumbnails) {
    const QString folder = home() + "/Pictures";
    QImage checks(400, 300, QImage::Format_Mono);
    checks.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x + y) % 2);
    makeFolder(folder);
    ASSERT_TRUE(checks.save(folder + "/checks.png"));
    QImage halves(400, 300, QImage::Format_Indexed8);
    halves.setColorTable({qRgb(200, 30, 30), qRgb(30, 30, 200)});
    for (int y = 0; y < halves.height(); ++y)
        for (int x = 0; x < halves.width(); ++x)
            halves.setPixel(x, y, x < 200 ? 0 : 1);
    ASSERT_TRUE(halves.save(folder + "/halves.png"));

    widgets::PhotoPicker picker(folder);
    for (const QString& path : picker.items())
        picker.requestThumbnail(path);
    // The test finishes the pool's work and then delivers posted events; only after both does it
    // expect no pending thumbnails.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(picker.pendingThumbnails(), 0);

    const QImage grey = picker.thumbnail(folder + "/checks.png");
    ASSERT_FALSE(grey.isNull());
    EXPECT_EQ(grey.height(), widgets::PhotoPicker::kThumbnailSize);
    // Samples every seventh pixel inside a ten-pixel margin so the edges stay out of the check; a
    // tolerance of 24 accepts grey levels from 104 to 152.
    for (int y = 10; y < grey.height() - 10; y += 7)
        for (int x = 10; x < grey.width() - 10; x += 7)
            ASSERT_NEAR(qGray(grey.pixel(x, y)), 128, 24) << x << "," << y;
    const QImage split = picker.thumbnail(folder + "/halves.png");
    ASSERT_FALSE(split.isNull());
    // x = 10 lies in the left half and width minus 10 in the right, so each sample reads a single
    // colour.
    EXPECT_GT(qRed(split.pixel(10, 40)), 150);
    EXPECT_GT(qBlue(split.pixel(split.width() - 10, 40)), 150);
}

// The grid with the low-bit-depth pictures, on each device and orientation
// (build/tests/screenshots), for a look by eye.
TEST_F(PhotoPickerTest, Screenshots) {
    const QString folder = home() + "/Pictures";
    makeFolder(folder);
    QImage drawing(300, 300, QImage::Format_Mono);
    drawing.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    drawing.fill(0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x - 150) * (x - 150) + (y - 150) * (y - 150) < 120 * 120 && (x + y) % 3 == 0)
                drawing.setPixel(x, y, 1);
    ASSERT_TRUE(drawing.save(folder + "/drawing.png"));
    // Five flat photos with hues from 0 to 240 in 60-degree steps fill the grid next to the
    // drawing.
    for (int i = 0; i < 5; ++i) {
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 60, 160, 200));
        ASSERT_TRUE(photo.save(folder + QStringLiteral("/photo%1.jpg").arg(i)));
    }
    for (const auto& [family, height, name] : {std::tuple{fnd::DeviceFamily::iPad, 1024, "ipad"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 480, "iphone"},
                                               std::tuple{fnd::DeviceFamily::iPhone, 568, "iphone-568h"}}) {
        useDevice(family, height);
        ui::Window window;
        auto* picker = new widgets::PhotoPicker(folder);
        // The picker is created with new because the unique_ptr hands it to the navigation
        // controller, which then owns it.
        ui::NavigationController nav{std::unique_ptr<ui::ViewController>(picker)};
        window.setRootViewController(&nav);
        window.makeKeyAndVisible();
        picker->openAlbum(0);
        for (const fnd::Orientation o : {fnd::Orientation::Portrait, fnd::Orientation::LandscapeLeft}) {
            window.rotateTo(o);
            // Thumbnail work triggered by the rotation is finished and delivered before each
            // screenshot.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            const QString suffix = o == fnd::Orientation::Portrait ? "portrait" : "landscape";
            EXPECT_TRUE(UiDriver::screenshot(
                window, QStringLiteral("%1/screenshots/photo-picker-thumbnails-%2-%3.png")
                            .arg(QDir::currentPath(), name, suffix)));
        }
        // Turns back to portrait so the next device starts in the same orientation.
        window.rotateTo(fnd::Orientation::Portrait);
    }
}

} // namespace
