/*
 * Computes where anchored panels go. An anchor's rectangle is mapped into window coordinates. A
 * panel rectangle is then kept 6 points inside the bounds, either below or above the anchor or to
 * its right. Also builds the framed widget such panels sit in.
 */
#include "ui/PopupPanel.h"

#include "ui/BarButtonItem.h"
#include "ui/Window.h"

#include <QGraphicsDropShadowEffect>

namespace ui {

QRect PopupPanel::anchorInWindow(QWidget* anchor, const QRect& rectInAnchor, const Window* window) {
    // The anchor must be inside the window's widget tree, otherwise a null rect comes back.
    if (!anchor || !window || !window->isAncestorOf(anchor))
        return {};
    // A null rect means the whole anchor widget.
    const QRect r = rectInAnchor.isNull() ? anchor->rect() : rectInAnchor;
    return QRect(anchor->mapTo(window, r.topLeft()), r.size());
}

QRect PopupPanel::anchorInWindow(BarButtonItem* item, const Window* window) {
    return item ? anchorInWindow(item->widget(), {}, window) : QRect();
}

QRect PopupPanel::place(const QSize& size, const QRect& anchor, const QRect& bounds) {
    if (anchor.isNull())
        return QRect(QPoint(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2),
                     size);
    int x = anchor.center().x() - size.width() / 2;
    // QRect::right() is left+width-1. With bounds 1024 wide, a 332-wide panel and an anchor centre
    // of 1000, x goes from 834 down to 1023-332-6 = 685.
    x = qBound(bounds.left() + 6, x, bounds.right() - size.width() - 6);
    int y = anchor.bottom() + 8;
    if (y + size.height() > bounds.bottom() - 6)
        y = anchor.top() - 8 - size.height();
    y = qMax(bounds.top() + 6, y);
    return QRect(QPoint(x, y), size);
}

QRect PopupPanel::placeRightOf(const QSize& size, const QRect& anchor, const QRect& bounds) {
    const int x = qMin(anchor.right() + 8, bounds.right() - size.width() - 6);
    int y = anchor.center().y() - size.height() / 2;
    // The upper limit is raised to the lower one, so qBound stays valid when the panel is taller
    // than the bounds; the panel then sits at the top margin.
    y = qBound(bounds.top() + 6, y, qMax(bounds.top() + 6, bounds.bottom() - size.height() - 6));
    // The left margin wins over keeping clear of the anchor when both cannot hold.
    return QRect(QPoint(qMax(bounds.left() + 6, x), y), size);
}

QWidget* PopupPanel::makeFrame(QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("popupFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(
        QStringLiteral("#popupFrame { background: white; border: 1px solid #9aa7b4; border-radius: 10px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 5);
    shadow->setColor(QColor(0, 0, 0, 100));
    // The drop-shadow effect is a child of the frame and goes with it.
    frame->setGraphicsEffect(shadow);
    return frame;
}

} // namespace ui
