#pragma once
#include <QRectF>
#include <QSizeF>

namespace imaging {

// Proportional fitting of a picture into a box.
class ImageFitScaler {
  public:
    // `size` scaled down to fit inside `box`, aspect ratio kept; a size that already fits
    // is returned as it is (never enlarged).
    static QSizeF fit(const QSizeF& size, const QSizeF& box);
    // Where a picture of `size`, fitted as above, is drawn centred in a page of `page`
    // (top-left origin).
    static QRectF centredRect(const QSizeF& size, const QSizeF& page);
};

} // namespace imaging
