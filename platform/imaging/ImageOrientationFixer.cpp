#include "imaging/ImageOrientationFixer.h"

#include <QTransform>

namespace imaging {

QImage ImageOrientationFixer::upright(const QImage& image, QImageIOHandler::Transformations orientation) {
    // Mirroring first, then the quarter turn, as the flag's values are defined.
    QImage out = image;
    const bool mirror = orientation & QImageIOHandler::TransformationMirror;
    const bool flip = orientation & QImageIOHandler::TransformationFlip;
    if (mirror || flip)
        out = out.mirrored(mirror, flip);
    if (orientation & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

} // namespace imaging
