#include "imaging/ImageDecoder.h"
#include "imaging/ImagePrefetcher.h"
#include "support/PagewickTest.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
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
