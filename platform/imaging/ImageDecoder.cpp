#include "imaging/ImageDecoder.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// Opens without blocking on a FIFO and refuses anything but a regular file.
bool openRegular(const QString& path, QFile& file, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open the file");
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("not a regular file");
        return false;
    }
    // Regular files ignore O_NONBLOCK; QFile takes the descriptor over.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    return true;
}

// A file whose reads fail once `cancelled` is set, so a decoder gives up early.
class CancellableFile : public QIODevice {
  public:
    CancellableFile(QFile& file, const std::atomic_bool* cancelled) : m_file(file), m_cancelled(cancelled) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file.seek(pos); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            return -1;
        return m_file.read(data, maxSize);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QFile& m_file;
    const std::atomic_bool* m_cancelled;
};

// A picture file opened for reading: a regular file only, whose reads fail once cancelled.
// The decode's result is named after it, and says why when it cannot be opened.
class PictureFile {
  public:
    PictureFile(const QString& path, const std::atomic_bool* cancelled, DecodedImage& result) {
        result.path = path;
        if (!openRegular(path, m_file, &result.error))
            return;
        m_device.emplace(m_file, cancelled);
        m_reader.emplace(&*m_device);
    }
    // None when the file could not be opened.
    QImageReader* reader() { return m_reader ? &*m_reader : nullptr; }

  private:
    QFile m_file;
    std::optional<CancellableFile> m_device;
    std::optional<QImageReader> m_reader;
};

bool turnsSideways(QImageIOHandler::Transformations t) {
    return t & QImageIOHandler::TransformationRotate90;
}

QSize shownSize(QImageIOHandler::Transformations t, QSize size) {
    if (turnsSideways(t))
        size.transpose();
    return size;
}

// Maps the stored picture (of `size`) onto the shown one, in the order the reader applies
// the orientation: mirror, flip, then a quarter turn clockwise (or one the other way alone).
QTransform storedToShown(QImageIOHandler::Transformations t, QSize size) {
    const double w = size.width();
    const double h = size.height();
    if (t == QImageIOHandler::TransformationRotate270)
        return QTransform(0, -1, 1, 0, 0, w);
    QTransform map;
    if (t & QImageIOHandler::TransformationMirror)
        map *= QTransform(-1, 0, 0, 1, w, 0);
    if (t & QImageIOHandler::TransformationFlip)
        map *= QTransform(1, 0, 0, -1, 0, h);
    if (t & QImageIOHandler::TransformationRotate90)
        map *= QTransform(0, 1, -1, 0, h, 0);
    return map;
}

QImage oriented(QImage image, QImageIOHandler::Transformations t) {
    if (t == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(t & QImageIOHandler::TransformationMirror,
                                      t & QImageIOHandler::TransformationFlip);
    if (t & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// Scaled reading of a 1-bit picture picks pixels, which turns shades and fine lines into
// noise; such pictures are read whole and filtered instead.
bool readsScaledWell(const QImageReader& reader) {
    const QImage::Format format = reader.imageFormat();
    return format != QImage::Format_Mono && format != QImage::Format_MonoLSB;
}

QImage smoothScaled(const QImage& image, const QSize& size) {
    if (image.isNull() || image.size() == size)
        return image;
    QImage source = image;
    if (source.depth() < 8)
        source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

DecodedImage failure(DecodedImage result, const QImageReader& reader, const std::atomic_bool* cancelled) {
    result.image = {};
    result.fullSize = {};
    result.error = cancelled && cancelled->load() ? QStringLiteral("cancelled") : reader.errorString();
    return result;
}

} // namespace

QImage ImageDecoder::readScaled(QImageReader& reader, const QSize& size) {
    if (!size.isValid())
        return reader.read();
    if (readsScaledWell(reader)) {
        reader.setScaledSize(size);
        return reader.read();
    }
    // The size is the stored picture's; read whole, the picture may come out turned.
    const bool turned = reader.autoTransform() && turnsSideways(reader.transformation());
    return smoothScaled(reader.read(), turned ? size.transposed() : size);
}

DecodedImage ImageDecoder::decode(const QString& path, int box, const std::atomic_bool* cancelled) {
    DecodedImage result;
    PictureFile picture(path, cancelled, result);
    if (!picture.reader())
        return result;
    QImageReader& reader = *picture.reader();
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    QSize target;
    if (size.isValid()) {
        result.fullSize = shownSize(reader.transformation(), size);
        // The box is square, so fitting before the rotation gives the same scale.
        if (box > 0 && (size.width() > box || size.height() > box))
            target = size.scaled(box, box, Qt::KeepAspectRatio);
    }
    result.image = readScaled(reader, target);
    if (result.image.isNull())
        return failure(result, reader, cancelled);
    if (!result.fullSize.isValid())
        result.fullSize = result.image.size();
    if (box > 0 && (result.image.width() > box || result.image.height() > box))
        result.image = result.image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

DecodedImage ImageDecoder::decodeRegion(const QString& path, const QRect& region, const QSize& size,
                                        const std::atomic_bool* cancelled) {
    DecodedImage result;
    PictureFile picture(path, cancelled, result);
    if (!picture.reader())
        return result;
    // The orientation is applied here, after the part is cut out of the stored picture.
    QImageReader& reader = *picture.reader();
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations t = reader.transformation();
    if (!stored.isValid() || region.isEmpty() || size.isEmpty()) {
        result.error = QStringLiteral("nothing to read");
        return result;
    }
    result.fullSize = shownSize(t, stored);
    const QRect part = storedToShown(t, stored).inverted().mapRect(QRectF(region)).toAlignedRect() &
                       QRect(QPoint(0, 0), stored);
    if (part.isEmpty()) {
        result.error = QStringLiteral("nothing to read");
        return result;
    }
    const QSize out = turnsSideways(t) ? size.transposed() : size;
    QImage image;
    if (readsScaledWell(reader) && reader.supportsOption(QImageIOHandler::ScaledSize) &&
        reader.supportsOption(QImageIOHandler::ScaledClipRect)) {
        // Decoded at the target scale directly (JPEG reads its blocks smaller).
        const double sx = double(out.width()) / part.width();
        const double sy = double(out.height()) / part.height();
        const QSize whole(qMax(1, qRound(stored.width() * sx)), qMax(1, qRound(stored.height() * sy)));
        reader.setScaledSize(whole);
        reader.setScaledClipRect(QRect(QPoint(qRound(part.x() * sx), qRound(part.y() * sy)), out) &
                                 QRect(QPoint(0, 0), whole));
        image = reader.read();
    } else if (reader.supportsOption(QImageIOHandler::ClipRect)) {
        reader.setClipRect(part);
        image = reader.read();
    } else {
        image = reader.read();
        if (!image.isNull())
            image = image.copy(part);
    }
    if (image.isNull())
        return failure(result, reader, cancelled);
    result.image = oriented(smoothScaled(image, out), t);
    return result;
}

QSize ImageDecoder::fullSize(const QString& path) {
    QFile file;
    QString error;
    if (!openRegular(path, file, &error))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    return size.isValid() ? shownSize(reader.transformation(), size) : QSize();
}

QByteArray ImageDecoder::readBytes(const QString& path) {
    QFile file;
    QString error;
    if (!openRegular(path, file, &error))
        return {};
    return file.readAll();
}

} // namespace imaging
