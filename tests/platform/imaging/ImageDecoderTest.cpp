#include "imaging/ImageDecoder.h"
#include "imaging/ImagePrefetcher.h"
#include "support/PagewickTest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <sys/stat.h>

using imaging::DecodedImage;
using imaging::ImageDecoder;

namespace {

// A landscape picture, left half red and right half blue, in `format`.
QString writePicture(const QString& path, const char* format, QSize size = {80, 40}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QImageWriter writer(path, format);
    EXPECT_TRUE(writer.write(image)) << format << " " << writer.errorString().toStdString();
    return path;
}

// A JPEG whose EXIF orientation says "rotate 90° clockwise to show" (value 6).
QString writeRotatedJpeg(const QString& path) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // APP1 "Exif" with a little-endian TIFF header and one entry: Orientation (0x0112) = 6.
    const QByteArray tiff = QByteArray::fromHex("49492a0008000000"
                                                "0100"
                                                "120103000100000006000000"
                                                "00000000");
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(app1.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    jpeg.insert(2, segment);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(jpeg);
    return path;
}

} // namespace

class ImageDecoderTest : public PagewickTest {};

TEST_F(ImageDecoderTest, DecodesEachFormatFittedIntoTheBox) {
    for (const char* format : {"png", "jpg", "webp", "tiff"}) {
        SCOPED_TRACE(format);
        const QString path = writePicture(home() + "/picture." + format, format, {400, 200});
        const DecodedImage full = ImageDecoder::decode(path, 0);
        ASSERT_TRUE(full.isValid()) << full.error.toStdString();
        EXPECT_EQ(full.image.size(), QSize(400, 200));
        const DecodedImage small = ImageDecoder::decode(path, 100);
        ASSERT_TRUE(small.isValid());
        EXPECT_EQ(small.image.size(), QSize(100, 50));
        EXPECT_EQ(small.fullSize, QSize(400, 200));
        EXPECT_EQ(ImageDecoder::fullSize(path), QSize(400, 200));
        // Left is red.
        EXPECT_GT(qRed(small.image.pixel(5, 25)), 200);
    }
    // GIF (Qt reads it but does not write it): a one-pixel red picture, its first frame.
    const QString gif = makeFile(home() + "/dot.gif", QByteArray::fromHex("474946383961010001008000"
                                                                          "00ff0000000000"
                                                                          "21f90400000000002c"
                                                                          "00000000010001000002024401003b"));
    const DecodedImage dot = ImageDecoder::decode(gif, 100);
    ASSERT_TRUE(dot.isValid()) << dot.error.toStdString();
    EXPECT_EQ(dot.image.size(), QSize(1, 1));
    EXPECT_EQ(qRed(dot.image.pixel(0, 0)), 255);
}

TEST_F(ImageDecoderTest, HonoursTheExifOrientation) {
    const QString path = writeRotatedJpeg(home() + "/rotated.jpg");
    const DecodedImage decoded = ImageDecoder::decode(path, 0);
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.image.size(), QSize(40, 80));
    EXPECT_EQ(decoded.fullSize, QSize(40, 80));
    EXPECT_EQ(ImageDecoder::fullSize(path), QSize(40, 80));
    // Turned clockwise: the red left half is now on top.
    EXPECT_GT(qRed(decoded.image.pixel(20, 5)), 200);
    EXPECT_LT(qRed(decoded.image.pixel(20, 75)), 60);
    const DecodedImage small = ImageDecoder::decode(path, 40);
    EXPECT_EQ(small.image.size(), QSize(20, 40));
    EXPECT_EQ(small.fullSize, QSize(40, 80));
}

TEST_F(ImageDecoderTest, ReadsAPartOfThePictureAtTheAskedSize) {
    // Left half red, right half blue; the same picture stored turned, with its EXIF turn.
    const QString png = writePicture(home() + "/wide.png", "png", {400, 200});
    const QString jpg = writePicture(home() + "/wide.jpg", "jpg", {400, 200});
    for (const QString& path : {png, jpg}) {
        SCOPED_TRACE(path.toStdString());
        const DecodedImage right = ImageDecoder::decodeRegion(path, QRect(200, 0, 200, 200), QSize(50, 50));
        ASSERT_TRUE(right.isValid()) << right.error.toStdString();
        EXPECT_EQ(right.image.size(), QSize(50, 50));
        EXPECT_EQ(right.fullSize, QSize(400, 200));
        EXPECT_GT(qBlue(right.image.pixel(5, 25)), 200);
        EXPECT_GT(qBlue(right.image.pixel(45, 25)), 200);
        // Enlarged: a quarter across the middle, red then blue.
        const DecodedImage middle =
            ImageDecoder::decodeRegion(path, QRect(150, 50, 100, 100), QSize(300, 300));
        ASSERT_EQ(middle.image.size(), QSize(300, 300));
        EXPECT_GT(qRed(middle.image.pixel(20, 150)), 200);
        EXPECT_GT(qBlue(middle.image.pixel(280, 150)), 200);
    }
    // Shown 40 x 80 with the red half on top: its top part is red, its bottom part blue.
    const QString turned = writeRotatedJpeg(home() + "/turned.jpg");
    const DecodedImage top = ImageDecoder::decodeRegion(turned, QRect(0, 0, 40, 30), QSize(40, 30));
    ASSERT_TRUE(top.isValid()) << top.error.toStdString();
    EXPECT_EQ(top.image.size(), QSize(40, 30));
    EXPECT_GT(qRed(top.image.pixel(20, 15)), 200);
    const DecodedImage bottom = ImageDecoder::decodeRegion(turned, QRect(0, 50, 40, 30), QSize(20, 15));
    EXPECT_EQ(bottom.image.size(), QSize(20, 15));
    EXPECT_GT(qBlue(bottom.image.pixel(10, 7)), 200);
}

TEST_F(ImageDecoderTest, AOneBitPictureScalesDownToItsShadesNotToNoise) {
    // Black and white squares of one pixel read as an even grey once made smaller.
    QImage checks(400, 300, QImage::Format_Mono);
    checks.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x + y) % 2);
    const QString path = home() + "/checks.png";
    ASSERT_TRUE(checks.save(path));
    const DecodedImage small = ImageDecoder::decode(path, 100);
    ASSERT_TRUE(small.isValid());
    EXPECT_EQ(small.image.size(), QSize(100, 75));
    for (const QPoint at : {QPoint(10, 10), QPoint(51, 40), QPoint(90, 70)}) {
        EXPECT_NEAR(qGray(small.image.pixel(at)), 128, 20);
    }
}

TEST_F(ImageDecoderTest, RefusesWhatIsNotARegularPicture) {
    const QString fifo = home() + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = home() + "/folder.png";
    QDir().mkpath(folder);
    const QString garbage = makeFile(home() + "/garbage.png", QByteArray("\x89PNG nonsense"));
    const QString truncated = home() + "/cut.jpg";
    {
        const QByteArray whole = readFile(writePicture(home() + "/whole.jpg", "jpg"));
        makeFile(truncated, whole.left(20));
    }
    for (const QString& path : {fifo, folder, garbage, truncated, home() + "/missing.png"}) {
        SCOPED_TRACE(path.toStdString());
        const DecodedImage decoded = ImageDecoder::decode(path, 100);
        EXPECT_FALSE(decoded.isValid());
        EXPECT_FALSE(decoded.error.isEmpty());
        EXPECT_FALSE(decoded.fullSize.isValid());
    }
    EXPECT_FALSE(ImageDecoder::fullSize(fifo).isValid());
}

TEST_F(ImageDecoderTest, ThePrefetcherKeepsOnlyWhatIsWanted) {
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << writePicture(home() + QStringLiteral("/p%1.png").arg(i), "png", {300, 200});
    imaging::ImagePrefetcher prefetcher;
    prefetcher.setBox(60);
    QStringList delivered;
    prefetcher.onDecoded = [&](const DecodedImage& d) { delivered << d.path; };

    prefetcher.keep({paths[0], paths[1]});
    prefetcher.waitForPending();
    EXPECT_EQ(QSet<QString>(delivered.begin(), delivered.end()), QSet<QString>({paths[0], paths[1]}));
    ASSERT_NE(prefetcher.image(paths[0]), nullptr);
    EXPECT_EQ(prefetcher.image(paths[0])->image.size(), QSize(60, 40));

    // Moving on forgets what is no longer wanted, even a decode still running.
    prefetcher.keep({paths[2], paths[3]});
    prefetcher.keep({paths[4], paths[5]});
    prefetcher.waitForPending();
    EXPECT_EQ(prefetcher.decodedCount(), 2);
    EXPECT_EQ(prefetcher.image(paths[0]), nullptr);
    EXPECT_EQ(prefetcher.image(paths[2]), nullptr);
    EXPECT_NE(prefetcher.image(paths[5]), nullptr);

    // A new box decodes again at the new size.
    prefetcher.setBox(150);
    prefetcher.waitForPending();
    ASSERT_NE(prefetcher.image(paths[4]), nullptr);
    EXPECT_EQ(prefetcher.image(paths[4])->image.size(), QSize(150, 100));
}

// A decode that takes until it is called off, or until the test lets it end, and says which
// paths it began and which of them were called off.
struct HeldDecodes {
    QMutex mutex;
    QStringList began;
    QStringList calledOff;
    std::atomic_bool release{false};
    bool ignoresCancel = false;

    imaging::ImagePrefetcher::Decode decode() {
        return [this](const QString& path, int, const std::atomic_bool& cancelled) {
            {
                const QMutexLocker lock(&mutex);
                began << path;
            }
            while (!release.load() && (ignoresCancel || !cancelled.load()))
                QThread::msleep(1);
            if (cancelled.load()) {
                const QMutexLocker lock(&mutex);
                calledOff << path;
            }
            DecodedImage decoded;
            decoded.path = path;
            decoded.image = QImage(1, 1, QImage::Format_RGB32);
            decoded.fullSize = {1, 1};
            return decoded;
        };
    }
    // Waits (on the worker, not the clock) until `count` decodes have begun.
    bool waitForBegun(int count) {
        for (int i = 0; i < 5000; ++i) {
            {
                const QMutexLocker lock(&mutex);
                if (began.size() >= count)
                    return true;
            }
            QThread::msleep(1);
        }
        return false;
    }
};

TEST_F(ImageDecoderTest, PagesPassedAreCalledOffAndThePageLookedAtComesFirst) {
    HeldDecodes held;
    QStringList delivered;
    {
        imaging::ImagePrefetcher prefetcher;
        prefetcher.setMaxRunning(1);
        prefetcher.setDecode(held.decode());
        prefetcher.onDecoded = [&](const DecodedImage& d) { delivered << d.path; };

        prefetcher.keep({"p0"});
        ASSERT_TRUE(held.waitForBegun(1));
        // Paged on before it ended: p0 is called off, p1 begins, p2 waits its turn.
        prefetcher.keep({"p1", "p2"});
        ASSERT_TRUE(held.waitForBegun(2));
        EXPECT_TRUE(prefetcher.isPending("p2"));
        // Paged fast past p2, p3, p4 to p5: p2 never begins, and p5 goes before its neighbours.
        prefetcher.keep({"p5", "p6", "p4"});
        ASSERT_TRUE(held.waitForBegun(3));
        held.release = true;
        prefetcher.waitForPending();
        // Decodes called off end on their own workers, which nobody waits for.
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(held.began, QStringList({"p0", "p1", "p5", "p6", "p4"}));
        QStringList calledOff = held.calledOff; // each ends on its own worker, in any order
        calledOff.sort();
        EXPECT_EQ(calledOff, QStringList({"p0", "p1"}));
        EXPECT_EQ(delivered, QStringList({"p5", "p6", "p4"}));
        EXPECT_EQ(prefetcher.decodedCount(), 3);
    }

    // Going away never waits for a decode, even one that will not stop by itself.
    HeldDecodes stuck;
    stuck.ignoresCancel = true;
    {
        imaging::ImagePrefetcher prefetcher;
        prefetcher.setDecode(stuck.decode());
        prefetcher.onDecoded = [&](const DecodedImage& d) { delivered << d.path; };
        prefetcher.keep({"q0"});
        ASSERT_TRUE(stuck.waitForBegun(1));
    }
    // Still running after its owner has gone; let it end, and nothing is delivered.
    stuck.release = true;
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered.size(), 3);
}
