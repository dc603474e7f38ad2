#include "widgets/PhotoPicker.h"
#include "support/UiTest.h"

#include <QCoreApplication>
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
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(picker.pendingThumbnails(), 0);

    const QImage grey = picker.thumbnail(folder + "/checks.png");
    ASSERT_FALSE(grey.isNull());
    EXPECT_EQ(grey.height(), widgets::PhotoPicker::kThumbnailSize);
    for (int y = 10; y < grey.height() - 10; y += 7)
        for (int x = 10; x < grey.width() - 10; x += 7)
            ASSERT_NEAR(qGray(grey.pixel(x, y)), 128, 24) << x << "," << y;
    const QImage split = picker.thumbnail(folder + "/halves.png");
    ASSERT_FALSE(split.isNull());
    EXPECT_GT(qRed(split.pixel(10, 40)), 150);
    EXPECT_GT(qBlue(split.pixel(split.width() - 10, 40)), 150);
}

} // namespace
