#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace pdf {

// One photo of a document made from photos: the picture as shown (its size in pixels is its
// size in points) and, when it came from a JPEG file that needs no turning, that file's data,
// which goes into the document unchanged.
struct PdfPhoto {
    QImage image;
    QByteArray jpeg;

    bool isNull() const { return image.isNull(); }
    QSize size() const { return image.size(); }

    // The photo at `path`, upright and at most `bounds` (never enlarged); null when unreadable.
    static PdfPhoto fromFile(const QString& path, const QSize& bounds);
    // A picture with no file behind it (a camera shot).
    static PdfPhoto fromImage(const QImage& image) { return {image, {}}; }
    // The number of colour components of a baseline or progressive JPEG; 0 when not one.
    static int jpegComponents(const QByteArray& data);
};

} // namespace pdf
