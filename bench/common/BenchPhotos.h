#pragma once
// Photos for the benches: a few distinct 12-megapixel JPEGs, written again and again
// (the encoder is slow; what a bench measures is what happens to the files).
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QStringList>

namespace bench {

// `count` photos "photo NN.jpg" in `folder`, numbered with `digits` digits; empty on failure.
inline QStringList makePhotos(const QString& folder, int count, int digits) {
    QList<QByteArray> bodies;
    for (int k = 0; k < 4; ++k) {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                row[x] = qRgb((x * 7 + k * 50) & 255, (y * 3 + x / 9) & 255, (x ^ y ^ (k * 31)) & 255);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 90);
        bodies << jpeg;
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path =
            QStringLiteral("%1/photo %2.jpg").arg(folder).arg(i, digits, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bodies[i % bodies.size()]) < 0)
            return {};
        paths << path;
    }
    return paths;
}

} // namespace bench
