/*
 * Decodes an image once at construction, upright and capped in size. It paints the image shrunk to
 * fit and centred, or a message when decoding failed.
 */
#include "preview/ImagePreviewItem.h"

#include "pdf/ViewerStyle.h"

#include "foundation/Localized.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace preview {

ImagePreviewItem::ImagePreviewItem(const QString& path, QWidget* parent) : QWidget(parent) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A photo larger than any screen is decoded at screen-ish size, not at full resolution.
    constexpr int kMaxSide = 4096;
    const QSize size = reader.size();
    // E.g. an 8000×6000 photo is read as 4096×3072; a size the reader cannot tell leaves full
    // decoding.
    if (size.isValid() && std::max(size.width(), size.height()) > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    m_image = reader.read();
    // paintEvent fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImagePreviewItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf2, 0xf2, 0xf5));
    if (m_image.isNull()) {
        p.setPen(pdf::ViewerStyle::secondaryText());
        QFont font = p.font();
        font.setPixelSize(16);
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter,
                   fnd::Localized::string(QStringLiteral("preview_unreadableImage")));
        return;
    }
    const QRectF area = QRectF(rect()).adjusted(20, 20, -20, -20);
    QSizeF size = m_image.size();
    // Only shrinks: a 400×300 image in a 240×200 widget gets a 200×160 area and is drawn at
    // 200×150, centred in it.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

} // namespace preview
