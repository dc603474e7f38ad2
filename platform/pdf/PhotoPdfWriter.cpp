/*
 * Builds a PDF with one page per photo using libharu, and writes it to disk so that the target
 * file is replaced only once the whole document is saved. The libharu error handler records
 * failures into an ErrorState that `write` checks after building pages and after saving. Each
 * photo goes through `embed`, which passes JPEG bytes through and turns any other picture into
 * packed RGB via `packedRgb`. The finished document is saved to a staging file in the target
 * folder, then moved over `path` with `replaceSafely`.
 */
#include "pdf/PhotoPdfWriter.h"

#include "foundation/FileOps.h"
#include "imaging/ImageFitScaler.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <hpdf.h>
#include <memory>

namespace pdf {

namespace {

struct ErrorState {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Keeps only the first error, so the reported code is the root cause and not a follow-on failure.
void recordError(HPDF_STATUS code, HPDF_STATUS detail, void* data) {
    auto* state = static_cast<ErrorState*>(data);
    if (state->code == HPDF_OK) {
        state->code = code;
        state->detail = detail;
    }
}

// Lets `Doc` free the libharu document on every return path.
struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// Tightly packed RGB rows, with transparency composed onto the white page.
QByteArray packedRgb(const QImage& image) {
    QImage rgb;
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB888);
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    // QImage scanlines are padded to 4 bytes, so rows are copied one at a time; a 5-pixel-wide row
    // is 15 bytes of data in a 16-byte scanline.
    const qsizetype row = qsizetype(rgb.width()) * 3;
    QByteArray out(row * rgb.height(), Qt::Uninitialized);
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(out.data() + row * y, rgb.constScanLine(y), size_t(row));
    return out;
}

HPDF_Image embed(HPDF_Doc doc, const PdfPhoto& photo) {
    if (!photo.jpeg.isEmpty())
        return HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(photo.jpeg.constData()),
                                         HPDF_UINT(photo.jpeg.size()));
    const QByteArray rgb = packedRgb(photo.image);
    // Non-JPEG pictures go in as 8-bit RGB samples, with the width and height taken from the
    // original image.
    return HPDF_LoadRawImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(rgb.constData()),
                                    HPDF_UINT(photo.image.width()), HPDF_UINT(photo.image.height()),
                                    HPDF_CS_DEVICE_RGB, 8);
}

QString describe(const ErrorState& state) {
    // The status code is shown as four hex digits and the detail as a decimal number.
    return QStringLiteral("the document could not be made (error 0x%1/%2)")
        .arg(qulonglong(state.code), 4, 16, QLatin1Char('0'))
        .arg(qulonglong(state.detail));
}

} // namespace

PhotoPdfWriter::Result PhotoPdfWriter::write(const QString& path, const QList<PdfPhoto>& photos,
                                             const QSizeF& pageSize, const QString& creator) {
    // A document replaces a document, never a folder.
    if (QFileInfo(path).isDir())
        return {false, QStringLiteral("a folder has this name")};
    ErrorState state;
    Doc doc(HPDF_New(recordError, &state));
    if (!doc)
        return {false, QStringLiteral("out of memory")};
    // Compresses all streams, which is what keeps the raw RGB pictures lossless but smaller.
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, creator.toUtf8().constData());
    for (const PdfPhoto& photo : photos) {
        HPDF_Page page = HPDF_AddPage(doc.get());
        if (!page)
            break;
        HPDF_Page_SetWidth(page, HPDF_REAL(pageSize.width()));
        HPDF_Page_SetHeight(page, HPDF_REAL(pageSize.height()));
        // A null photo still gets its own blank page, so the page count matches the photo count.
        if (photo.isNull())
            continue;
        HPDF_Image image = embed(doc.get(), photo);
        if (!image)
            break;
        // The page's origin is at its bottom left.
        const QRectF at = imaging::ImageFitScaler::centredRect(QSizeF(photo.size()), pageSize);
        // Flips the y axis: on an 842-point-high page, a fitted rect from y 100 to 700 is drawn at
        // y 842 − 700 = 142.
        HPDF_Page_DrawImage(page, image, HPDF_REAL(at.x()), HPDF_REAL(pageSize.height() - at.bottom()),
                            HPDF_REAL(at.width()), HPDF_REAL(at.height()));
        if (state.code != HPDF_OK)
            break;
    }
    if (state.code != HPDF_OK)
        return {false, describe(state)};

    const QString folder = fnd::FileOps::deletingLastPathComponent(path);
    const QString staged = fnd::FileOps::stagingPath(folder);
    if (HPDF_SaveToFile(doc.get(), QFile::encodeName(staged).constData()) != HPDF_OK) {
        QFile::remove(staged);
        return {false, state.code == HPDF_FILE_IO_ERROR || state.code == HPDF_FILE_OPEN_ERROR
                           ? QStringLiteral("the folder cannot be written to")
                           : describe(state)};
    }
    QString error;
    // Checked again because a folder may have taken the name while the document was being saved.
    if (QFileInfo(path).isDir()) {
        QFile::remove(staged);
        return {false, QStringLiteral("a folder has this name")};
    }
    if (!fnd::FileOps::replaceSafely(staged, path, &error)) {
        QFile::remove(staged);
        return {false, error};
    }
    return {true, {}};
}

} // namespace pdf
