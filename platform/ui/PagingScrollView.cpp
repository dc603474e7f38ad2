/*
 * Scrolls a content child by placing it at minus the offset. setContentOffset repositions it and
 * calls onScroll. Pointer moves past a 6-point slop and wheel notches both go through drag, which
 * records where the drag began. endDragging then clamps the offset and, with paging on, snaps it
 * to a multiple of the view's width before calling onEndDecelerating.
 */
#include "ui/PagingScrollView.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace ui {

namespace {
// A drag past this share of the width turns the page even when released near its start.
constexpr double kTurnShare = 0.2;
} // namespace

// The content widget is a child, so it is deleted with the view.
PagingScrollView::PagingScrollView(QWidget* parent) : QWidget(parent), m_content(new QWidget(this)) {}

void PagingScrollView::setContentSize(const QSize& size) {
    m_contentSize = size;
    placeContent();
}

void PagingScrollView::setContentOffset(const QPoint& offset) {
    m_offset = offset;
    placeContent();
    if (onScroll)
        onScroll(this);
}

void PagingScrollView::addSubview(QWidget* page) {
    page->setParent(m_content);
    page->show();
}

void PagingScrollView::drag(int dx) {
    if (!m_dragging) {
        // The first step of a drag records the starting x, which endDragging uses to choose the
        // page.
        m_dragging = true;
        m_dragStartX = m_offset.x();
    }
    // Past the ends the content follows at half speed, as a bounce would.
    QPoint next = m_offset - QPoint(dx, 0);
    const QPoint inside = clamped(next);
    // Example: with width 320, content 960 and offset 0, a dx of 40 gives -40. That lies outside,
    // so the offset becomes -20 instead.
    if (next != inside)
        next = m_offset - QPoint(dx / 2, 0);
    setContentOffset(next);
}

void PagingScrollView::endDragging() {
    if (!m_dragging)
        return;
    m_dragging = false;
    QPoint target = clamped(m_offset);
    const int w = width();
    if (m_paging && w > 0) {
        // Rounds the start to the nearest page. A start of 300 with w 320 gives (300+160)/320 =
        // page 1.
        const int startPage = (m_dragStartX + w / 2) / w;
        const double moved = double(m_offset.x() - m_dragStartX) / w;
        int page = startPage;
        // Example: a start of 320 and an offset now at 400 move 0.25 of a page, which is past 0.2,
        // so page 2 (x 640) is targeted and then clamped to the content.
        if (moved > kTurnShare)
            page = startPage + 1;
        else if (moved < -kTurnShare)
            page = startPage - 1;
        target = clamped(QPoint(page * w, m_offset.y()));
    }
    setContentOffset(target);
    if (onEndDecelerating)
        onEndDecelerating(this);
}

void PagingScrollView::resizeEvent(QResizeEvent*) {
    placeContent();
}

void PagingScrollView::mousePressEvent(QMouseEvent* event) {
    m_pressX = m_lastX = int(event->position().x());
    event->accept();
}

void PagingScrollView::mouseMoveEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    // Moves under 6 points from the press do not start a drag, so a plain click does not scroll.
    if (!m_dragging && qAbs(x - m_pressX) < 6)
        return;
    drag(x - m_lastX);
    m_lastX = x;
}

void PagingScrollView::mouseReleaseEvent(QMouseEvent*) {
    endDragging();
}

void PagingScrollView::wheelEvent(QWheelEvent* event) {
    const int dx = event->angleDelta().x();
    if (dx == 0) {
        event->ignore();
        return;
    }
    // One notch turns one page.
    drag(dx > 0 ? width() / 2 : -width() / 2);
    endDragging();
}

void PagingScrollView::placeContent() {
    // The plane is at least the view's size, so it covers the view even when the content is
    // smaller.
    m_content->setGeometry(-m_offset.x(), -m_offset.y(), qMax(m_contentSize.width(), width()),
                           qMax(m_contentSize.height(), height()));
}

QPoint PagingScrollView::clamped(QPoint offset) const {
    // Content narrower or shorter than the view gives a maximum of 0, pinning that axis at 0.
    const int maxX = qMax(0, m_contentSize.width() - width());
    const int maxY = qMax(0, m_contentSize.height() - height());
    return {qBound(0, offset.x(), maxX), qBound(0, offset.y(), maxY)};
}

} // namespace ui
