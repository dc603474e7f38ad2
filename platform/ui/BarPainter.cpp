/*
 * Stateless drawing helpers for bars. background fills a bar with its image or, lacking one, with
 * a vertical gradient from a lighter to a darker shade of the tint. It then draws a hairline on
 * the chosen edge. systemGlyph strokes simple line icons scaled to the given rect and reports
 * whether it knew the item.
 */
#include "ui/BarPainter.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace ui {

// alpha affects only the gradient; an image is drawn as it is, stretched to rect.
void BarPainter::background(QPainter& painter, const QRect& rect, const QColor& tint, const Image& image,
                            Edge hairline, int alpha) {
    if (image) {
        painter.drawImage(rect, image.image());
    } else {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        QColor top = tint.lighter(118);
        QColor bottom = tint.darker(108);
        top.setAlpha(alpha);
        bottom.setAlpha(alpha);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillRect(rect, gradient);
    }
    // The hairline is drawn over either fill and does not take alpha.
    painter.setPen(tint.darker(140));
    if (hairline == Edge::Bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    else
        painter.drawLine(rect.topLeft(), rect.topRight());
}

bool BarPainter::systemGlyph(QPainter& painter, const QRectF& r, BarButtonItem::SystemItem item,
                             const QColor& color) {
    using S = BarButtonItem::SystemItem;
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // save and restore bracket the pen and antialiasing changes, so the caller's painter is left
    // unchanged even when nothing is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // s is half the shorter side, so each glyph fits a square centred in r. A 40x20 rect gives s =
    // 10, and the Add cross then spans 14 px each way.
    const double s = qMin(r.width(), r.height()) / 2.0;
    bool drawn = true;
    switch (item) {
    case S::Add:
        painter.drawLine(QPointF(c.x() - s * 0.7, c.y()), QPointF(c.x() + s * 0.7, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - s * 0.7), QPointF(c.x(), c.y() + s * 0.7));
        break;
    case S::Compose: {
        painter.drawRoundedRect(QRectF(c.x() - s * 0.8, c.y() - s * 0.6, s * 1.3, s * 1.4), 2, 2);
        QPainterPath pencil;
        pencil.moveTo(c.x() - s * 0.1, c.y() + s * 0.3);
        pencil.lineTo(c.x() + s * 0.8, c.y() - s * 0.7);
        // The pencil stroke is thicker than the page outline.
        painter.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(pencil);
        break;
    }
    case S::Action: {
        painter.drawRect(QRectF(c.x() - s * 0.7, c.y() - s * 0.15, s * 1.4, s * 0.95));
        painter.drawLine(QPointF(c.x(), c.y() + s * 0.35), QPointF(c.x(), c.y() - s * 0.85));
        painter.drawLine(QPointF(c.x() - s * 0.35, c.y() - s * 0.5), QPointF(c.x(), c.y() - s * 0.85));
        painter.drawLine(QPointF(c.x() + s * 0.35, c.y() - s * 0.5), QPointF(c.x(), c.y() - s * 0.85));
        break;
    }
    case S::Trash:
        painter.drawLine(QPointF(c.x() - s * 0.8, c.y() - s * 0.55),
                         QPointF(c.x() + s * 0.8, c.y() - s * 0.55));
        painter.drawRect(QRectF(c.x() - s * 0.25, c.y() - s * 0.8, s * 0.5, s * 0.25));
        painter.drawRoundedRect(QRectF(c.x() - s * 0.6, c.y() - s * 0.55, s * 1.2, s * 1.4), 2, 2);
        break;
    case S::Refresh: {
        const QRectF arc(c.x() - s * 0.7, c.y() - s * 0.7, s * 1.4, s * 1.4);
        // Qt angles are in sixteenths of a degree. The arc starts at 60° and sweeps 300°
        // counterclockwise, leaving a gap at the top right where the arrowhead sits.
        painter.drawArc(arc, 60 * 16, 300 * 16);
        const QPointF tip(c.x() + s * 0.35, c.y() - s * 0.6);
        painter.drawLine(tip, tip + QPointF(-s * 0.4, -s * 0.2));
        painter.drawLine(tip, tip + QPointF(-s * 0.1, s * 0.4));
        break;
    }
    default:
        // For items it does not know, it draws nothing and returns false, so callers can fall back
        // to an image or a title.
        drawn = false;
    }
    painter.restore();
    return drawn;
}

} // namespace ui
