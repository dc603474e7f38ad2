/*
 * Wraps QScrollArea with a content size and a zoom scale. The content widget is resized to its
 * natural size times the zoom, so the scroll bars' values carry the offset. Ctrl+wheel zooms 10%
 * per notch when a zoom range exists, and onScroll and onZoom report changes.
 */
#include "ui/ScrollView.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The area must not fit the content to the viewport, since applyZoom sets its size.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
}

void ScrollView::setContentView(QWidget* view, const QSize& size) {
    setWidget(view);
    m_contentSize = size;
    applyZoom();
}

void ScrollView::setContentSize(const QSize& size) {
    m_contentSize = size;
    applyZoom();
}

void ScrollView::setZoomScale(double scale, bool) {
    // The upper limit is raised to the minimum if needed. With min 1 and max 4, a scale of 5
    // becomes 4.
    const double bounded = qBound(m_minZoom, scale, qMax(m_minZoom, m_maxZoom));
    // An unchanged scale neither resizes nor calls onZoom.
    if (qFuzzyCompare(bounded, m_zoom))
        return;
    m_zoom = bounded;
    applyZoom();
    if (onZoom)
        onZoom(this);
}

void ScrollView::applyZoom() {
    // Before setContentView there is no widget, so only the size is stored.
    if (QWidget* content = widget())
        content->resize((QSizeF(m_contentSize) * m_zoom).toSize());
}

QPoint ScrollView::contentOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ScrollView::setContentOffset(const QPoint& offset, bool) {
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

void ScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    // Turning scrolling off hides both scroll bars, and wheelEvent then refuses plain wheel
    // scrolling.
    const auto policy = enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier && m_maxZoom > m_minZoom) {
        // Example: at zoom 1.0, one notch up asks for 1.1, which setZoomScale then bounds.
        setZoomScale(m_zoom * (event->angleDelta().y() > 0 ? 1.1 : 1.0 / 1.1));
        event->accept();
        return;
    }
    if (!m_scrollEnabled) {
        // An ignored wheel event goes on to the parent widget.
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void ScrollView::scrollContentsBy(int dx, int dy) {
    // QScrollArea calls this whenever a scroll bar value changes, so setContentOffset also
    // triggers onScroll.
    QScrollArea::scrollContentsBy(dx, dy);
    if (onScroll)
        onScroll(this);
}

} // namespace ui
