#pragma once
#include "foundation/BackgroundTask.h"

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>

namespace ui {
class ImageView;
class Label;
class PinchGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

// One page of the image viewer: a picture that zooms between fitting the page and three
// times its size, and pans while it is larger than the page. The picture it draws may be a
// smaller decode; zoom and offsets work in the picture's full size. Zoomed past that decode,
// the part in view is read again from the file at the zoom's scale, off the GUI thread.
class ImageScrollView : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kMaximumZoom = 3.0;
    static inline const QString kUnreadableNotice = QStringLiteral("This picture cannot be shown.");
    static inline const QString kZoomHint = QStringLiteral("Double-click or Ctrl+scroll to zoom");
    // How long a zoom or pan rests before the part in view is read sharp.
    static constexpr double kDetailDelay = 0.15;

    explicit ImageScrollView(QWidget* parent = nullptr);

    unsigned index() const { return m_index; }
    void setIndex(unsigned index) { m_index = index; }
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // Shows `image` as a picture of `fullSize` at the fitted zoom. A null image gives an
    // empty page with zoom 1 and `notice`, if any.
    void displayImage(const QImage& image, const QSize& fullSize, const QString& notice = {});
    // An empty page while the picture is being read.
    void clear();
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    QSize imageSize() const { return m_fullSize; }
    QString notice() const;

    double zoomScale() const { return m_zoom; }
    void setZoomScale(double scale);
    double minimumZoomScale() const { return m_minZoom; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaxMinZoomScalesForCurrentBounds();
    // Double tap: back to the fitted zoom when zoomed in, else the maximum at `point`.
    void zoomAtPoint(const QPoint& point);

    QSizeF contentSize() const { return QSizeF(m_fullSize) * m_zoom; }
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF& offset);
    QPointF maximumContentOffset() const;
    QPointF minimumContentOffset() const { return {0, 0}; }

    // Rotation: what to keep before the bounds change, and restoring it after.
    QPointF pointToCenterAfterRotation() const;
    double scaleToRestoreAfterRotation() const;
    void restoreCenterPoint(const QPointF& oldCenter, double oldScale);

    // Where the picture is drawn, in page coordinates.
    QRect imageFrame() const;
    ui::ImageView* imageView() const { return m_imageView; }
    // The sharp part drawn over the picture while zoomed: its place in the picture's full
    // size, and the pixels read for it (none while not zoomed past the decode).
    QRectF detailRegion() const { return m_detailRegion; }
    const QImage& detailImage() const { return m_detailImage; }
    // Blocks until the sharp part being read has arrived (tests, benchmarks).
    void finishDetail();

    // A tap on a page that took the press itself to pan (the pager sees no tap then).
    std::function<void()> onTapWhilePanning;
    // After a double tap has zoomed (the viewer drops the single tap it began with).
    std::function<void()> onDoubleTap;

  protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void layoutSubviews();
    bool canPan() const;
    bool needsDetail() const;
    void scheduleDetail();
    void requestDetail();
    void dropDetail();

    unsigned m_index = 0;
    QString m_path;
    ui::ImageView* m_imageView = nullptr;
    ui::ImageView* m_detailView = nullptr;
    ui::Label* m_notice = nullptr;
    ui::TapGestureRecognizer* m_doubleTap = nullptr;
    ui::PinchGestureRecognizer* m_pinch = nullptr;
    QImage m_image;
    QSize m_fullSize;
    double m_zoom = 1.0;
    double m_minZoom = 1.0;
    double m_maxZoom = 1.0;
    double m_pinchStartZoom = 1.0;
    QPointF m_offset;
    QPoint m_lastDrag;
    bool m_panning = false;
    bool m_dragged = false;
    // The press of this click was the second of a double-click: its release is no tap.
    bool m_secondClick = false;
    QImage m_detailImage;
    QRectF m_detailRegion;
    QRect m_detailWanted;
    fnd::BackgroundTask m_detailTask;
};
