/*
 * Holds one Image and paints it into the widget, placed and scaled by the content mode. The
 * setters only store the value and schedule a repaint. imageRect works out the target rectangle,
 * and paintEvent draws into it.
 */
#include "ui/ImageView.h"

#include <QPainter>

namespace ui {

ImageView::ImageView(const Image& image, QWidget* parent) : QWidget(parent), m_image(image) {}

void ImageView::setImage(const Image& image) {
    m_image = image;
    // The size hint follows the image's size, so the layout has to be told that it changed.
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

QRect ImageView::imageRect() const {
    if (m_image.isNone())
        return {};
    QSize size = m_image.size();
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        return rect();
    case ContentMode::ScaleAspectFit:
        size.scale(this->size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::ScaleAspectFill:
        size.scale(this->size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        break;
    }
    // This centres the scaled size. A 200x100 image fitted into a 100x100 view becomes 100x50 at
    // (0, 25). Fill and Center can give negative offsets, and the clip trims them.
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNone())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(imageRect(), m_image.image());
}

} // namespace ui
