/*
 * Draws a bar button, either for a BarButtonItem it mirrors or, with no item, as an arrow-shaped
 * back button that has only a title. The item constructor connects the item's changed signal to
 * refresh, registers this widget with the item through setWidget, and forwards clicks to the
 * item's tap. sizeHint and paintEvent check the back shape first. sizeHint then picks an explicit
 * item width, an image with no title, or plain text. paintEvent draws a style frame and then the
 * first of a system glyph, an image with no title, or the title.
 */
#include "ui/BarButtonView.h"

#include "ui/BarPainter.h"
#include "ui/Color.h"
#include "ui/Font.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {
// The picture's shape in one colour.
QImage silhouette(const QImage& image, const QColor& color) {
    // Converting to premultiplied ARGB gives the copy an alpha channel. SourceIn then gives every
    // pixel `color` while keeping its alpha, so transparent areas stay transparent.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}
} // namespace

// m_item is a QPointer, so an item that has been deleted counts as not back-shaped.
bool BarButtonView::isBackShaped() const {
    return m_back || (m_item && m_item->hasBackShape());
}

// item is dereferenced here, so it must not be null. The click lambda still checks m_item, because
// the item may be destroyed while the button lives on.
BarButtonView::BarButtonView(BarButtonItem* item, QWidget* parent) : QAbstractButton(parent), m_item(item) {
    setFont(Font::boldSystem(13));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_item)
            m_item->tap();
    });
    connect(item, &BarButtonItem::changed, this, &BarButtonView::refresh);
    item->setWidget(this);
    refresh();
}

// This constructor makes no connections: the title is fixed, and a click only emits clicked for
// whoever owns the button.
BarButtonView::BarButtonView(const QString& title, QWidget* parent) : QAbstractButton(parent), m_back(true) {
    setFont(Font::boldSystem(13));
    setText(title);
    setCursor(Qt::PointingHandCursor);
}

// Does nothing for a back button or once the item is gone. updateGeometry is needed because a new
// title changes sizeHint.
void BarButtonView::refresh() {
    if (!m_item)
        return;
    setText(m_item->displayTitle());
    setToolTip(m_item->toolTip());
    setEnabled(m_item->isEnabled());
    updateGeometry();
    update();
}

// The height is always 30, and only the width varies. A back button whose title is 40 px wide gets
// max(50, 40 + 26) = 66. A titled item 60 px wide gets 60 + 22 = 82. An item's positive explicit
// width overrides every case except the back shape.
QSize BarButtonView::sizeHint() const {
    const QFontMetrics fm(font());
    if (isBackShaped())
        return {qMax(50, fm.horizontalAdvance(text()) + 26), 30};
    if (m_item && m_item->width() > 0)
        return {m_item->width(), 30};
    // Image-only items are 34 px wide when Plain and 40 px for other styles.
    if (m_item && !m_item->image().isNone() && text().isEmpty())
        return {m_item->style() == BarButtonItem::Style::Plain ? 34 : 40, 30};
    if (text().isEmpty())
        return {40, 30};
    return {fm.horizontalAdvance(text()) + 22, 30};
}

void BarButtonView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint comes from the item's own valid colour, then from the one set by setTint, then from
    // the application tint.
    const QColor tint = m_item && m_item->tintColor().isValid() ? m_item->tintColor()
                        : m_tint.isValid()                      ? m_tint
                                                                : Color::tint();
    // A disabled icon is drawn dimmed in a dark shade of the bar, which stays readable on it.
    const bool disabledIcon = !isEnabled() && m_item && !m_item->image().isNone() && text().isEmpty();
    // Other disabled content fades to 40%. The dimmed icon sets its own opacity further down
    // instead.
    if (!isEnabled() && !disabledIcon)
        painter.setOpacity(0.4);
    const bool pressed = isDown();
    // The half-pixel inset puts 1-px antialiased outlines on pixel centres, so the widget edge
    // does not clip them.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A back button has no item and is drawn as Bordered.
    const auto style = m_item ? m_item->style() : BarButtonItem::Style::Bordered;

    if (isBackShaped()) {
        QPainterPath path;
        const double a = 10;
        // The arrow's point sits at the left middle, and the straight edges reach a = 10 px in.
        // The right corners are rounded by 5 px quadratic curves.
        path.moveTo(r.left(), r.center().y());
        path.lineTo(r.left() + a, r.top());
        path.lineTo(r.right() - 5, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + 5);
        path.lineTo(r.right(), r.bottom() - 5);
        path.quadTo(r.right(), r.bottom(), r.right() - 5, r.bottom());
        path.lineTo(r.left() + a, r.bottom());
        path.closeSubpath();
        painter.setPen(tint.darker(150));
        painter.setBrush(pressed ? tint.darker(135) : tint.darker(112));
        painter.drawPath(path);
        painter.setPen(Qt::white);
        // The text box starts a + 2 = 12 px in, so the title is centred in the body and not over
        // the point.
        painter.drawText(rect().adjusted(int(a) + 2, 0, -4, 0), Qt::AlignCenter, text());
        return;
    }
    // Plain items have no frame and get only a translucent white highlight while pressed. Done
    // items use a fixed fill, and other styles use the darkened tint.
    if (style != BarButtonItem::Style::Plain) {
        const QColor fill =
            style == BarButtonItem::Style::Done ? Color::fromHex(QStringLiteral("2f6db5")) : tint.darker(112);
        painter.setPen(tint.darker(150));
        painter.setBrush(pressed ? fill.darker(125) : fill);
        painter.drawRoundedRect(r, 5, 5);
    } else if (pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawRoundedRect(r, 5, 5);
    }
    const QColor ink = Qt::white;
    // systemGlyph returns false for items it has no glyph for, so those fall through to the image
    // or the title.
    if (m_item &&
        BarPainter::systemGlyph(painter, QRectF(rect()).adjusted(8, 5, -8, -5), m_item->systemItem(), ink))
        return;
    if (m_item && !m_item->image().isNone() && text().isEmpty()) {
        // The image is fitted into 24x22 with its aspect kept, then centred. For example, a 48x48
        // image becomes 22x22.
        const QSize img = m_item->image().size().scaled(QSize(24, 22), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
        // A disabled icon is drawn as a silhouette in the tint darkened to 210, at 75% opacity.
        if (disabledIcon) {
            painter.setOpacity(0.75);
            painter.drawImage(target, silhouette(m_item->image().image(), tint.darker(210)));
        } else {
            painter.drawImage(target, m_item->image().image());
        }
        return;
    }
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace ui
