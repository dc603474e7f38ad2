#pragma once
#include <QWidget>
#include <functional>

namespace ui {

// A horizontally scrolling view of pages placed on a content plane. Setting the content
// offset calls onScroll at once (the owner tiles its pages there); a drag follows the
// pointer and, with paging on, settles on the nearest page and calls onEndDecelerating.
class PagingScrollView : public QWidget {
    Q_OBJECT
  public:
    explicit PagingScrollView(QWidget* parent = nullptr);

    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size);
    QPoint contentOffset() const { return m_offset; }
    void setContentOffset(const QPoint& offset);
    // The visible part of the content plane.
    QRect bounds() const { return QRect(m_offset, size()); }
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool isDragging() const { return m_dragging; }

    // The plane pages are placed on (in content coordinates).
    QWidget* contentView() const { return m_content; }
    void addSubview(QWidget* page);

    // A drag by `dx` points (negative moves towards later pages), then the release.
    void drag(int dx);
    void endDragging();

    std::function<void(PagingScrollView*)> onScroll;
    std::function<void(PagingScrollView*)> onEndDecelerating;

  protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void placeContent();
    QPoint clamped(QPoint offset) const;

    QWidget* m_content = nullptr;
    QSize m_contentSize;
    QPoint m_offset;
    bool m_paging = true;
    bool m_dragging = false;
    int m_dragStartX = 0;
    int m_pressX = 0;
    int m_lastX = 0;
};

} // namespace ui
