/*
 * A self-painting button. It draws a background image or, for RoundedRect, a white rounded frame
 * that takes the selection colour while pressed or selected. Over that it draws an image and a
 * title, side by side or with the image above. Clicks and tap both reach onTap; tap also requires
 * the button to be enabled, since it can be called without a click. Setters that change the
 * content size call updateGeometry, so layouts query sizeHint again.
 */
#include "ui/Button.h"

#include "ui/Color.h"
#include "ui/Font.h"

#include <QPainter>

namespace ui {

// The default title colour is the application tint, darkened.
Button::Button(Type type, QWidget* parent)
    : QAbstractButton(parent), m_type(type), m_titleColor(Color::tint().darker(120)) {
    setFont(Font::boldSystem(15));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap)
            onTap(this);
    });
}

void Button::setImage(const Image& image) {
    m_image = image;
    updateGeometry();
    update();
}

void Button::setBackgroundImage(const Image& image) {
    m_backgroundImage = image;
    update();
}

void Button::setTitleColor(const QColor& color) {
    m_titleColor = color;
    update();
}

void Button::setSelectedState(bool selected) {
    m_selected = selected;
    update();
}

void Button::tap() {
    if (isEnabled() && onTap)
        onTap(this);
}

// Side by side: a 60 px title and a 20x20 image give w = 84 + 20 + 4 = 108 and h = max(37, 28) =
// 37. Image alone: 20 + 8 = 28, which is raised to the 44 px minimum.
QSize Button::sizeHint() const {
    const QFontMetrics fm(font());
    int w = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + 24;
    int h = 37;
    // Stacked, the width is the larger of the title width + 12 and the image width + 16. The
    // height adds the image, one text line and 14 px.
    if (m_image && m_imageAbove && !text().isEmpty())
        return {qMax(w - 12, m_image.size().width() + 16), m_image.size().height() + fm.height() + 14};
    if (m_image) {
        w += m_image.size().width() + (text().isEmpty() ? 8 : 4);
        h = qMax(h, m_image.size().height() + 8);
    }
    return {qMax(w, 44), h};
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_backgroundImage) {
        painter.drawImage(rect(), m_backgroundImage.image());
    } else if (m_type == Type::RoundedRect) {
        painter.setPen(Color::separator().darker(115));
        painter.setBrush(isDown() || m_selected ? Color::selection() : Color::white());
        painter.drawRoundedRect(r, 8, 8);
    }
    // Custom buttons show a press only as a white wash, painted before the content.
    if (isDown() && m_type == Type::Custom) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.drawRoundedRect(r, 6, 6);
    }
    QRect content = rect();
    if (m_image && m_imageAbove && !text().isEmpty()) {
        const int textHeight = fontMetrics().height();
        // The image is only ever shrunk, never enlarged. Its box is also cut by the text line and
        // 8 px of height.
        const QSize img = m_image.size().scaled(
            QSize(width(), height() - textHeight - 8).boundedTo(m_image.size()), Qt::KeepAspectRatio);
        const int top = (height() - img.height() - textHeight - 4) / 2;
        painter.drawImage(QRect(QPoint((width() - img.width()) / 2, top), img), m_image.image());
        content = QRect(0, top + img.height() + 4, width(), textHeight);
        painter.setPen(m_titleColor);
        // The title under the image is elided to the button's width.
        painter.drawText(content, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
        return;
    }
    if (m_image) {
        const QSize img = m_image.size().scaled(rect().size().boundedTo(m_image.size()), Qt::KeepAspectRatio);
        QRect target(QPoint(0, (height() - img.height()) / 2), img);
        // An image with no title is centred; otherwise it sits 8 px from the left edge.
        if (text().isEmpty())
            target.moveLeft((width() - img.width()) / 2);
        else
            target.moveLeft(8);
        painter.drawImage(target, m_image.image());
        if (!text().isEmpty())
            content.setLeft(target.right() + 4);
    }
    if (!text().isEmpty()) {
        painter.setPen(m_titleColor);
        painter.drawText(content, Qt::AlignCenter, text());
    }
}

} // namespace ui
