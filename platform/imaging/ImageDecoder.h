#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace imaging {

// One decoded picture: the image scaled to fit a box, the picture's full size as shown
// (after its EXIF orientation), or why it could not be read.
struct DecodedImage {
    QString path;
    QImage image;
    QSize fullSize;
    QString error;

    bool isValid() const { return !image.isNull(); }
};

// Reads image files at a bounded size. Safe to call from any thread.
class ImageDecoder {
  public:
    // Decodes `path` to fit inside `box` x `box` (never enlarged), honouring the EXIF
    // orientation. Only regular files are opened: a FIFO or a device never blocks.
    static DecodedImage decode(const QString& path, int box);
    // The full size as shown, read from the header only; invalid when unreadable.
    static QSize fullSize(const QString& path);
    // The file's bytes, read only from a regular file; empty otherwise.
    static QByteArray readBytes(const QString& path);
};

} // namespace imaging
