#include "imaging/ImageDecoder.h"

#include <QFile>
#include <QImageReader>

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

QSize shownSize(const QImageReader& reader, QSize size) {
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

} // namespace

DecodedImage ImageDecoder::decode(const QString& path, int box) {
    DecodedImage result;
    result.path = path;
    QFile file;
    if (!openRegular(path, file, &result.error))
        return result;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        result.fullSize = shownSize(reader, size);
        // The box is square, so fitting before the rotation gives the same scale.
        if (box > 0 && (size.width() > box || size.height() > box))
            reader.setScaledSize(size.scaled(box, box, Qt::KeepAspectRatio));
    }
    result.image = reader.read();
    if (result.image.isNull()) {
        result.error = reader.errorString();
        result.fullSize = {};
        return result;
    }
    if (!result.fullSize.isValid())
        result.fullSize = result.image.size();
    if (box > 0 && (result.image.width() > box || result.image.height() > box))
        result.image = result.image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
    return size.isValid() ? shownSize(reader, size) : QSize();
}

QByteArray ImageDecoder::readBytes(const QString& path) {
    QFile file;
    QString error;
    if (!openRegular(path, file, &error))
        return {};
    return file.readAll();
}

} // namespace imaging
