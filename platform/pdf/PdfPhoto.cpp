/*
 * Loads a photo file for a photo-built PDF. The bytes are read once into memory and decoded
 * upright through QImageReader, no larger than the given bounds. The original bytes are kept
 * beside the image only when they are a JPEG that needs no rotation and has one or three colour
 * components. jpegComponents walks the JPEG segments to the first frame header and reads its
 * component count from there.
 */
#include "pdf/PdfPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace pdf {

PdfPhoto PdfPhoto::fromFile(const QString& path, const QSize& bounds) {
    // Only a regular file is read: a FIFO or a device never blocks.
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The same bytes feed both the decoder and, unchanged, the kept JPEG data, so the file is read
    // only once.
    const QByteArray data = file.readAll();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    const bool isJpeg = reader.format() == "jpeg";
    // With auto-transform on, a 90-degree turn swaps the sides: a 4000x3000 file stored sideways
    // is shown as 3000x4000.
    QSize shown = reader.size();
    if (shown.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        shown.transpose();
    // Decoded straight at the shown size: a large JPEG is scaled while it is decoded.
    if (shown.isValid() && (shown.width() > bounds.width() || shown.height() > bounds.height())) {
        QSize scaled = shown.scaled(bounds, Qt::KeepAspectRatio);
        // The scaled size is given before the turn, so it is swapped back. With bounds 1000x1000,
        // a shown 3000x4000 gives 750x1000, which is passed as 1000x750.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    PdfPhoto photo;
    photo.image = reader.read();
    if (photo.image.isNull())
        return {};
    // This second scale catches a decoder that ignored setScaledSize or reported no size.
    if (photo.image.width() > bounds.width() || photo.image.height() > bounds.height())
        photo.image = photo.image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A turned JPEG's raw bytes would show unturned, so only untouched files keep their data. Any
    // other component count falls back to the decoded image.
    const int components = isJpeg && !turned ? jpegComponents(data) : 0;
    if (components == 1 || components == 3)
        photo.jpeg = data;
    return photo;
}

int PdfPhoto::jpegComponents(const QByteArray& data) {
    const auto byte = [&](qsizetype i) { return quint8(data.at(i)); };
    // Data must open with the start-of-image pair.
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return 0;
    qsizetype at = 2;
    // Each segment is FF, a marker byte, then a big-endian length that counts its own two bytes,
    // so the next segment starts at at + 2 + length.
    while (at + 4 <= data.size()) {
        if (byte(at) != 0xFF)
            return 0;
        const quint8 marker = byte(at + 1);
        // Fill bytes of FF before a marker are skipped one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // A frame header holds its length, precision, height and width after the marker, so the
        // component count is byte 9 from the marker's FF.
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        // Baseline, extended and progressive frames; the rest (lossless, arithmetic) is not taken.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return at + 9 < data.size() ? byte(at + 9) : 0;
        // Reaching the scan or end marker before any frame gives 0. A length under 2 also gives 0,
        // since it could not move the walk forward.
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return 0;
        at += 2 + length;
    }
    return 0;
}

} // namespace pdf
