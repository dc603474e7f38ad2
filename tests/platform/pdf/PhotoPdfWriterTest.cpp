/*
 * Checks that photos become a PDF with one page per photo, each fitted to the page and centred.
 * The helpers build single-colour images and their JPEG bytes, render a page back through
 * QPdfDocument, and compare colours with a tolerance. PdfPhoto loads a photo and keeps its
 * original JPEG only when it can go in unchanged. PhotoPdfWriter::write turns the photos, page
 * size and creator text into a result that is either ok or carries an error, and the last tests
 * cover failed writes and replacing an existing document.
 */
#include "pdf/PhotoPdfWriter.h"
#include "imaging/ImageFitScaler.h"
#include "pdf/PdfPhoto.h"
#include "support/PagewickTest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>

using pdf::PdfPhoto;
using pdf::PhotoPdfWriter;

namespace {
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes into memory at quality 90, so the exact bytes can later be searched for inside the
// written PDF.
QByteArray jpegOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return data;
}

// The same JPEG with an EXIF orientation flag "turn a quarter clockwise to show".
QByteArray turnedJpegOf(const QImage& image) {
    static const char exif[] = "\xFF\xE1\x00\x22"
                               "Exif\0\0"
                               "MM\0\x2A\0\0\0\x08"
                               "\0\x01"
                               "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                               "\0\0\0\0";
    QByteArray data = jpegOf(image);
    // Inserted at offset 2, straight after the JPEG start-of-image marker; the length is passed
    // explicitly because the literal holds zero bytes and would otherwise be cut at the first one.
    data.insert(2, QByteArray(exif, 36));
    return data;
}

// The colour at a point of page `page` given in points (rendered at one pixel per point).
QColor colourAt(QPdfDocument& doc, int page, QPointF at) {
    // The page size in points doubles as the render size in pixels, so a point such as (384, 512)
    // is also the pixel read.
    const QSizeF points = doc.pagePointSize(page);
    // The page is drawn on white paper.
    QImage paper(points.toSize(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    // Drawing the render over white makes whatever the page leaves uncovered read as white paper.
    QPainter(&paper).drawImage(0, 0, doc.render(page, points.toSize()));
    return paper.pixelColor(at.toPoint());
}

// A gap under 40 in every channel counts as the same colour, which absorbs JPEG loss while white
// and red still differ by 255.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}
} // namespace

class PhotoPdfWriterTest : public PagewickTest {};

TEST_F(PhotoPdfWriterTest, FitNeverEnlargesAndCentres) {
    struct Case {
        QSizeF photo, page;
        QRectF drawn;
    };
    // 2048x1536 on 768x1024 scales by min(768/2048, 1024/1536) = 0.375 to 768x576 at y
    // (1024-576)/2 = 224; 100x100 keeps its size at (334, 462); 600x2000 on 480x320 scales by 0.16
    // to 96x320 at x 192.
    const QList<Case> cases = {{{2048, 1536}, {768, 1024}, {0, 224, 768, 576}},
                               {{100, 100}, {768, 1024}, {334, 462, 100, 100}},
                               {{600, 2000}, {480, 320}, {192, 0, 96, 320}},
                               {{768, 1024}, {768, 1024}, {0, 0, 768, 1024}}};
    for (const Case& c : cases)
        EXPECT_EQ(imaging::ImageFitScaler::centredRect(c.photo, c.page), c.drawn) << c.photo.width();
}

TEST_F(PhotoPdfWriterTest, ThreePhotosOfDifferentShapesMakeThreeFittedCentredPages) {
    const QString path = home() + "/album.pdf";
    const QByteArray wideJpeg = jpegOf(solid({2048, 1536}, Qt::red));
    const QString wideFile = makeFile(home() + "/wide.jpg", wideJpeg);
    const PdfPhoto wide = PdfPhoto::fromFile(wideFile, {4096, 4096});
    ASSERT_FALSE(wide.isNull());
    ASSERT_EQ(wide.jpeg, wideJpeg) << "the JPEG is kept to go in unchanged";
    const PdfPhoto tall = PdfPhoto::fromImage(solid({300, 900}, Qt::blue));
    const PdfPhoto small = PdfPhoto::fromImage(solid({100, 100}, Qt::green));

    const auto result =
        PhotoPdfWriter::write(path, {wide, tall, small}, {768, 1024}, "Create With org.example");
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Finding the source bytes verbatim in the file shows the JPEG was not re-encoded.
    EXPECT_TRUE(readFile(path).contains(wideJpeg)) << "JPEG data embedded as it is";

    QPdfDocument doc;
    ASSERT_EQ(doc.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(doc.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.pagePointSize(i), QSizeF(768, 1024));
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Creator).toString(), "Create With org.example");
    // Page 1: 768 x 576 at (0, 224): white above, red inside.
    EXPECT_TRUE(near(colourAt(doc, 0, {384, 100}), Qt::white));
    // y 512 lies in the red band from 224 to 800; y 100 and y 900 fall outside it.
    EXPECT_TRUE(near(colourAt(doc, 0, {384, 512}), Qt::red));
    EXPECT_TRUE(near(colourAt(doc, 0, {384, 900}), Qt::white));
    // Page 2: fitted to 341.3 x 1024, centred across.
    EXPECT_TRUE(near(colourAt(doc, 1, {384, 512}), Qt::blue));
    // x 150 is left of the centred blue band.
    EXPECT_TRUE(near(colourAt(doc, 1, {150, 512}), Qt::white));
    // Page 3: 100 x 100 at (334, 462), not enlarged.
    EXPECT_TRUE(near(colourAt(doc, 2, {384, 512}), Qt::green));
    // x 320 is left of 334 and y 450 above 462, just outside the square.
    EXPECT_TRUE(near(colourAt(doc, 2, {320, 512}), Qt::white));
    EXPECT_TRUE(near(colourAt(doc, 2, {384, 450}), Qt::white));

    // The qpdf structural check runs only where the tool is installed; it gets 60 seconds, and
    // qpdf's output is printed if it exits non-zero.
    const QString qpdf = QStandardPaths::findExecutable("qpdf");
    if (!qpdf.isEmpty()) {
        QProcess check;
        check.start(qpdf, {"--check", path});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
}

TEST_F(PhotoPdfWriterTest, OnlyUprightColourOrGreyJpegsGoInUnchanged) {
    // A photo turned by its EXIF flag is decoded upright and embedded as pixels.
    const QString turned = makeFile(home() + "/turned.jpg", turnedJpegOf(solid({80, 40}, Qt::red)));
    const PdfPhoto photo = PdfPhoto::fromFile(turned, {1024, 1024});
    // The 80x40 image comes back 40x80, so the EXIF turn was applied, and the empty jpeg field
    // shows the turned file was not kept as it was.
    EXPECT_EQ(photo.size(), QSize(40, 80));
    EXPECT_TRUE(photo.jpeg.isEmpty());

    const QByteArray grey = jpegOf(solid({20, 20}, Qt::gray).convertToFormat(QImage::Format_Grayscale8));
    // Grey JPEGs report 1 component and colour ones 3; a start marker cut short and plain text
    // both give 0.
    EXPECT_EQ(PdfPhoto::jpegComponents(grey), 1);
    EXPECT_EQ(PdfPhoto::jpegComponents(jpegOf(solid({20, 20}, Qt::red))), 3);
    EXPECT_EQ(PdfPhoto::jpegComponents(QByteArray("\xff\xd8\xff", 3)), 0);
    EXPECT_EQ(PdfPhoto::jpegComponents(QByteArray("not a jpeg")), 0);

    // A large photo arrives at the screen's size; its full JPEG is kept for the page.
    const QByteArray big = jpegOf(solid({3000, 2000}, Qt::red));
    const PdfPhoto screen = PdfPhoto::fromFile(makeFile(home() + "/big.jpg", big), {1024, 1024});
    // Fitting 3000x2000 into 1024x1024 gives 1024 by 2000*1024/3000 = 682.67, kept as 682, while
    // jpeg still holds the full original.
    EXPECT_EQ(screen.size(), QSize(1024, 682));
    EXPECT_EQ(screen.jpeg, big);
    EXPECT_TRUE(PdfPhoto::fromFile(home() + "/missing.jpg", {1024, 1024}).isNull());
    EXPECT_TRUE(PdfPhoto::fromFile(home(), {1024, 1024}).isNull()) << "a folder is no photo";
}

TEST_F(PhotoPdfWriterTest, AFailedWriteLeavesTheFolderAsItWas) {
    const PdfPhoto photo = PdfPhoto::fromImage(solid({10, 10}, Qt::red));
    // The folder is gone.
    auto result = PhotoPdfWriter::write(home() + "/gone/album.pdf", {photo}, {320, 480}, "c");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // A folder stands where the document would go: it is not replaced.
    const QString folder = makeFolder(home() + "/album.pdf");
    makeFile(folder + "/kept.txt", QByteArray("kept"));
    result = PhotoPdfWriter::write(folder, {photo}, {320, 480}, "c");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readFile(folder + "/kept.txt"), QByteArray("kept"));
    // The album.pdf folder is no file, so an empty list, hidden files included, means nothing was
    // left beside it.
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no staged file is left";
}

TEST_F(PhotoPdfWriterTest, AnExistingDocumentIsReplacedWhole) {
    const QString path = makeFile(home() + "/album.pdf", QByteArray("old"));
    const auto result =
        PhotoPdfWriter::write(path, {PdfPhoto::fromImage(solid({10, 10}, Qt::red))}, {480, 320}, "c");
    ASSERT_TRUE(result.ok);
    QPdfDocument doc;
    ASSERT_EQ(doc.load(path), QPdfDocument::Error::None);
    // The 480x320 page shows the content came from the new write and not from the old three bytes.
    EXPECT_EQ(doc.pagePointSize(0), QSizeF(480, 320));
    EXPECT_EQ(QDir(home()).entryList({"*.pdf"}, QDir::Files | QDir::Hidden), QStringList({"album.pdf"}));
}
