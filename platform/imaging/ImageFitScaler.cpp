/*
 * Fits a size into a box by one scale factor, only ever shrinking it, and centres the fitted size
 * in a page; centredRect builds on fit.
 */
#include "imaging/ImageFitScaler.h"

#include <algorithm>

namespace imaging {

QSizeF ImageFitScaler::fit(const QSizeF& size, const QSizeF& box) {
    if (size.isEmpty() || box.isEmpty())
        return {0, 0};
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    // The smaller ratio wins: 4000x3000 in a 1000x1000 box gives min(0.25, 0.333) = 0.25, so
    // 1000x750.
    const double factor = std::min(box.width() / size.width(), box.height() / size.height());
    return {size.width() * factor, size.height() * factor};
}

QRectF ImageFitScaler::centredRect(const QSizeF& size, const QSizeF& page) {
    const QSizeF drawn = fit(size, page);
    return {(page.width() - drawn.width()) / 2, (page.height() - drawn.height()) / 2, drawn.width(),
            drawn.height()};
}

} // namespace imaging
