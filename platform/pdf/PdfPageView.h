#pragma once
#include "pdf/PageTurnAnimator.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPdfDocument;

namespace pdf {

class PageRenderCache;

// Shows one page at a time, fitted to the view, with a sliding page turn. Zooms by pinch,
// double click, Ctrl+wheel and +/-; pages by keys, wheel and horizontal drag.
class PdfPageView : public QWidget {
    Q_OBJECT
  public:
    explicit PdfPageView(QPdfDocument* document, QWidget* parent = nullptr);
    ~PdfPageView() override;

    int currentPage() const { return m_page; }
    int pageCount() const;
    // Out-of-range pages are clamped; `animated` slides in the direction of travel.
    void setCurrentPage(int page, bool animated = true);
    void nextPage() { setCurrentPage(m_page + 1); }
    void previousPage() { setCurrentPage(m_page - 1); }

    double zoom() const { return m_zoom; }
    // 1 fits the page; `anchor` (view coordinates) stays put while zooming.
    void setZoom(double zoom, QPointF anchor = {-1, -1});
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 5.0;

    // Rectangles in page points to mark on a page (search hits), and the one to stress.
    std::function<QList<QRectF>(int page)> highlightsForPage;
    void setCurrentHighlight(int page, const QList<QRectF>& rects);
    void refreshHighlights() { update(); }

    PageRenderCache& cache() { return *m_cache; }
    bool isTurning() const { return m_animator.isRunning(); }
    // Where the current page is drawn, in view coordinates.
    QRectF pageRect() const;

  signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);
    // A single click in the middle of the page (the viewer shows or hides its bars).
    void tapped();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRectF fittedRect(int page) const;
    QImage currentImage();
    void scheduleSharpZoom();
    void paintPage(QPainter& p, const QImage& image, const QRectF& rect, int page);
    void clampPan();
    void updateTargetSize();

    QPointer<QPdfDocument> m_doc;
    PageRenderCache* m_cache = nullptr;
    PageTurnAnimator m_animator;
    int m_page = 0;
    double m_zoom = 1.0;
    QPointF m_pan;      // offset of the zoomed page from its centred position
    QImage m_zoomImage; // the current page at m_zoom, rendered once per zoom level
    int m_zoomImagePage = -1;
    double m_zoomImageScale = 0;
    // Turn in progress: the page sliding out and where the slide stands.
    QImage m_outgoing;
    int m_outgoingPage = -1;
    int m_direction = 0;
    double m_progress = 1.0;
    // Input tracking.
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_dragging = false;
    bool m_ignoreRelease = false;
    int m_wheelAccum = 0;
    double m_pinchStartZoom = 1.0;
    int m_currentHitPage = -1;
    QList<QRectF> m_currentHit;
};

} // namespace pdf
