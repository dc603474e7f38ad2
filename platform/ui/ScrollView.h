#pragma once
#include <QPointer>
#include <QScrollArea>
#include <functional>

namespace ui {

// A scrolling, zoomable view of one content view. Zooming resizes the content to its
// natural size times the zoom scale.
class ScrollView : public QScrollArea {
    Q_OBJECT
  public:
    explicit ScrollView(QWidget* parent = nullptr);

    // Takes ownership; `size` is its natural (unzoomed) size.
    void setContentView(QWidget* view, const QSize& size);
    QWidget* contentView() const { return widget(); }
    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size);

    double zoomScale() const { return m_zoom; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double scale) { m_minZoom = scale; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double scale) { m_maxZoom = scale; }
    QPoint contentOffset() const;
    void setContentOffset(const QPoint& offset, bool animated = false);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);

    std::function<void(ScrollView*)> onScroll;
    std::function<void(ScrollView*)> onZoom;

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void applyZoom();

    QSize m_contentSize;
    double m_zoom = 1.0;
    double m_minZoom = 1.0;
    double m_maxZoom = 1.0;
    bool m_scrollEnabled = true;
};

} // namespace ui
