#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>

class QImageReader;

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

// Reads image files at a bounded size. Safe to call from any thread; a decode given a
// `cancelled` flag stops reading once the flag is set and answers no image.
class ImageDecoder {
  public:
    // Decodes `path` to fit inside `box` x `box` (never enlarged), honouring the EXIF
    // orientation. Only regular files are opened: a FIFO or a device never blocks.
    static DecodedImage decode(const QString& path, int box, const std::atomic_bool* cancelled = nullptr);
    // Decodes the part `region` of the picture (in the coordinates of its full size as shown)
    // at `size` pixels: a zoomed view read sharp from the file, not enlarged from a smaller decode.
    static DecodedImage decodeRegion(const QString& path, const QRect& region, const QSize& size,
                                     const std::atomic_bool* cancelled = nullptr);
    // The full size as shown, read from the header only; invalid when unreadable.
    static QSize fullSize(const QString& path);
    // The file's bytes, read only from a regular file; empty otherwise.
    static QByteArray readBytes(const QString& path);
    // Reads `reader`'s picture scaled to `size` (the stored picture's, before its orientation)
    // with a smooth filter, whatever its format.
    static QImage readScaled(QImageReader& reader, const QSize& size);
};

} // namespace imaging
