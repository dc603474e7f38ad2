#pragma once
#include <QImage>
#include <QImageIOHandler>

namespace imaging {

// Redraws a picture so that its pixels stand upright, from the orientation flag it came with.
class ImageOrientationFixer {
  public:
    static QImage upright(const QImage& image, QImageIOHandler::Transformations orientation);
};

} // namespace imaging
