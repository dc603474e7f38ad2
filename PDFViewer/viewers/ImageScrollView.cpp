/*
 * Shows one picture fitted to the widget. It can be zoomed by double tap, pinch or Ctrl+wheel, and
 * dragged when it is larger than the widget. m_zoom maps pixels of the full picture size
 * (m_fullSize) to widget points, and m_offset scrolls the content; zoom and pan changes end in
 * layoutSubviews, which places the image view and schedules a sharp read. When the zoom exceeds
 * the decoded image's own scale, a delayed background decode of only the visible region from
 * m_path is laid over the picture in m_detailView. A new picture or a zoom back down drops that
 * overlay.
 */
#include "viewers/ImageScrollView.h"

#include "foundation/RunLoop.h"
#include "imaging/ImageDecoder.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cfloat>

namespace {
// Names the pending detail timer so it can be cancelled before it fires.
const QString kDetailTag = QStringLiteral("detail");
// Zoomed this far past the decode's own scale, the picture is read sharp.
constexpr double kDetailThreshold = 1.05;
} // namespace

ImageScrollView::ImageScrollView(QWidget* parent)
    : QWidget(parent), m_imageView(new ui::ImageView({}, this)), m_detailView(new ui::ImageView({}, this)),
      m_notice(new ui::Label({}, this)) {
    // The child views ignore the mouse, so presses reach this widget's own handlers.
    m_imageView->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detailView->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    m_detailView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detailView->hide();
    m_notice->setTextColor(Qt::lightGray);
    m_notice->setTextAlignment(Qt::AlignHCenter);
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
    setToolTip(kZoomHint);

    m_doubleTap = new ui::TapGestureRecognizer(2, this);
    m_doubleTap->addToView(this);
    m_doubleTap->onAction = [this](ui::GestureRecognizer* g) {
        // A double tap zooms in or back to fit, then tells the owner.
        zoomAtPoint(g->locationInView());
        if (onDoubleTap)
            onDoubleTap();
    };
    m_pinch = new ui::PinchGestureRecognizer(this);
    m_pinch->addToView(this);
    m_pinch->onAction = [this](ui::GestureRecognizer* g) {
        auto* pinch = static_cast<ui::PinchGestureRecognizer*>(g);
        // The pinch scale is relative to the gesture's start, so the zoom at Began is kept and
        // multiplied. Starting at 0.5, a pinch scale of 2 asks for 1.0.
        if (pinch->state() == ui::GestureRecognizer::State::Began)
            m_pinchStartZoom = m_zoom;
        setZoomScale(m_pinchStartZoom * pinch->scale());
    };
}

void ImageScrollView::displayImage(const QImage& image, const QSize& fullSize, const QString& notice) {
    // Everything is reset for the new picture. fullSize is the picture's true size when image is a
    // smaller decode; an invalid fullSize means image is already full size, and a null image gives
    // an empty size, so both zoom limits become 1.
    dropDetail();
    m_zoom = 1.0;
    m_offset = {};
    m_image = image;
    m_fullSize = image.isNull() ? QSize() : (fullSize.isValid() ? fullSize : image.size());
    m_imageView->setImage(ui::Image(image));
    m_notice->setText(notice);
    // The notice shows only when there is no image.
    m_notice->setVisible(image.isNull() && !notice.isEmpty());
    setMaxMinZoomScalesForCurrentBounds();
    m_zoom = m_minZoom;
    layoutSubviews();
}

void ImageScrollView::clear() {
    displayImage({}, {});
}

QString ImageScrollView::notice() const {
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void ImageScrollView::setMaxMinZoomScalesForCurrentBounds() {
    // No picture or no size yet: nothing to divide by.
    if (m_fullSize.isEmpty() || width() <= 0 || height() <= 0) {
        m_minZoom = m_maxZoom = 1.0;
        return;
    }
    // The fit scale is the smaller of the two ratios, capped at kMaximumZoom. An 800×600 widget
    // and a 4000×2000 picture give 0.2 and 0.3, so the minimum is 0.2.
    const double xScale = double(width()) / m_fullSize.width();
    const double yScale = double(height()) / m_fullSize.height();
    m_maxZoom = kMaximumZoom;
    m_minZoom = qMin(qMin(xScale, yScale), kMaximumZoom);
}

void ImageScrollView::setZoomScale(double scale) {
    // When the maximum is below the minimum, the upper bound is raised to the minimum so qBound
    // never gets an inverted range. An unchanged zoom returns early.
    const double bounded = qBound(m_minZoom, scale, qMax(m_minZoom, m_maxZoom));
    if (qFuzzyCompare(bounded, m_zoom))
        return;
    // The picture point at the widget's centre is taken before the zoom changes and put back at
    // the centre afterwards.
    const QPointF centre = pointToCenterAfterRotation();
    m_zoom = bounded;
    restoreCenterPoint(centre, bounded);
}

void ImageScrollView::zoomAtPoint(const QPoint& point) {
    if (m_fullSize.isEmpty())
        return;
    // Any zoom above fit returns to fit at the top-left. At fit, the tapped point is zoomed to the
    // maximum.
    if (m_zoom > m_minZoom + DBL_EPSILON) {
        m_zoom = m_minZoom;
        m_offset = {};
        layoutSubviews();
        return;
    }
    // The tapped point of the picture goes to the centre.
    const QRect frame = imageFrame();
    // The tap goes to picture coordinates by removing the frame's origin and dividing by the zoom.
    // With the frame at (100,50) and zoom 0.5, a tap at (300,150) gives (400,200).
    const QPointF inImage = frame.isEmpty() ? QPointF(m_fullSize.width() / 2.0, m_fullSize.height() / 2.0)
                                            : QPointF(point - frame.topLeft()) / m_zoom;
    restoreCenterPoint(inImage, m_maxZoom);
}

void ImageScrollView::setContentOffset(const QPointF& offset) {
    const QPointF max = maximumContentOffset();
    // Each axis is clamped to 0 through max. Content smaller than the widget gives a negative max,
    // and the outer qMax turns it into 0.
    m_offset = QPointF(qMax(0.0, qMin(max.x(), offset.x())), qMax(0.0, qMin(max.y(), offset.y())));
    layoutSubviews();
}

QPointF ImageScrollView::maximumContentOffset() const {
    const QSizeF content = contentSize();
    return {content.width() - width(), content.height() - height()};
}

QPointF ImageScrollView::pointToCenterAfterRotation() const {
    const QRect frame = imageFrame();
    if (m_zoom <= 0)
        return {};
    // The widget's centre expressed in picture coordinates.
    return QPointF(QPointF(width() / 2.0, height() / 2.0) - QPointF(frame.topLeft())) / m_zoom;
}

double ImageScrollView::scaleToRestoreAfterRotation() const {
    // At the fitted zoom, the new fitted zoom applies after the rotation.
    return m_zoom <= m_minZoom + FLT_EPSILON ? 0.0 : m_zoom;
}

void ImageScrollView::restoreCenterPoint(const QPointF& oldCenter, double oldScale) {
    m_zoom = qBound(m_minZoom, oldScale, qMax(m_minZoom, m_maxZoom));
    // The offset is cleared and the view laid out first, so imageFrame gives the unscrolled origin
    // including any centring margin. The picture point times the zoom plus that origin, minus half
    // the widget, becomes the offset.
    m_offset = {};
    layoutSubviews();
    // The picture's point in content coordinates, minus half the page.
    const QPointF origin = QPointF(imageFrame().topLeft());
    const QPointF inContent = oldCenter * m_zoom + origin;
    setContentOffset(inContent - QPointF(width() / 2.0, height() / 2.0));
}

QRect ImageScrollView::imageFrame() const {
    return m_imageView->geometry();
}

void ImageScrollView::layoutSubviews() {
    // Centred in the page, which lies between the bars (or fills the screen in full screen).
    const QSizeF content = contentSize();
    QPointF origin(0, 0);
    // Content smaller than the widget is centred by half the spare room on that axis. Larger
    // content starts at 0 and scrolls by m_offset.
    if (width() > content.width())
        origin.setX((width() - content.width()) / 2);
    if (height() > content.height())
        origin.setY((height() - content.height()) / 2);
    const QPointF topLeft = origin - m_offset;
    m_imageView->setGeometry(QRectF(topLeft, content).toRect());
    m_notice->setGeometry(0, height() / 2 - 20, width(), 40);
    // The overlay follows zoom and pan by scaling its picture region with the current zoom.
    if (!m_detailRegion.isEmpty())
        m_detailView->setGeometry(
            QRectF(topLeft + m_detailRegion.topLeft() * m_zoom, m_detailRegion.size() * m_zoom).toRect());
    scheduleDetail();
}

// --- Sharp zoom ---------------------------------------------------------------------------

bool ImageScrollView::needsDetail() const {
    // A read is needed only with a decode path, a visible widget, and a zoom above
    // kDetailThreshold times the decoded scale. A 1000-wide decode of a 4000-wide picture has
    // scale 0.25, so detail starts above 0.2625.
    if (m_image.isNull() || m_fullSize.isEmpty() || m_path.isEmpty() || !isVisible())
        return false;
    const double decodedScale = double(m_image.width()) / m_fullSize.width();
    return m_zoom > decodedScale * kDetailThreshold;
}

void ImageScrollView::scheduleDetail() {
    // Each call cancels the pending timer, so only the last call within kDetailDelay fires.
    fnd::RunLoop::cancel(this, kDetailTag);
    if (!needsDetail()) {
        dropDetail();
        return;
    }
    // Read once the zoom or pan has come to rest, not at every step of it.
    fnd::RunLoop::after(
        this, kDetailDelay, [this] { requestDetail(); }, kDetailTag);
}

void ImageScrollView::requestDetail() {
    if (!needsDetail())
        return;
    const QRectF frame = imageFrame();
    const QRectF shown = QRectF(rect()) & frame;
    if (shown.isEmpty())
        return;
    // The visible part of the frame is mapped to picture pixels, widened to whole pixels and
    // clipped to the picture.
    const QRect region =
        QRectF((shown.topLeft() - frame.topLeft()) / m_zoom, shown.size() / m_zoom).toAlignedRect() &
        QRect(QPoint(0, 0), m_fullSize);
    // The target size is the region's size on screen, at least 1×1, so the decode matches screen
    // resolution.
    const QSize pixels = (QSizeF(region.size()) * m_zoom).toSize().expandedTo({1, 1});
    if (region == m_detailWanted && m_detailImage.size() == pixels)
        return;
    // Any earlier decode is cancelled, and the decoder is given the cancel flag.
    m_detailTask.cancel();
    m_detailWanted = region;
    const QString path = m_path;
    m_detailTask = fnd::BackgroundTask::start<imaging::DecodedImage>(
        this,
        [path, region, pixels](const std::atomic_bool& cancelled) {
            return imaging::ImageDecoder::decodeRegion(path, region, pixels, &cancelled);
        },
        [this, path, region](imaging::DecodedImage decoded) {
            // A result is used only if the picture and the wanted region are still current, so a
            // decode that arrives after a pan or a new picture is dropped.
            if (path != m_path || region != m_detailWanted || !decoded.isValid())
                return;
            m_detailImage = decoded.image;
            m_detailRegion = region;
            m_detailView->setImage(ui::Image(m_detailImage));
            m_detailView->show();
            const QPointF topLeft = imageFrame().topLeft();
            m_detailView->setGeometry(
                QRectF(topLeft + m_detailRegion.topLeft() * m_zoom, m_detailRegion.size() * m_zoom).toRect());
        });
}

void ImageScrollView::dropDetail() {
    // Timer, task and regions are always cleared; the overlay view is touched only when it holds
    // an image.
    fnd::RunLoop::cancel(this, kDetailTag);
    m_detailTask.cancel();
    m_detailTask = {};
    m_detailWanted = {};
    m_detailRegion = {};
    if (m_detailImage.isNull())
        return;
    m_detailImage = {};
    m_detailView->setImage({});
    m_detailView->hide();
}

void ImageScrollView::finishDetail() {
    // Blocks until the current decode has finished.
    m_detailTask.waitForFinished();
}

// --- Input --------------------------------------------------------------------------------

bool ImageScrollView::canPan() const {
    const QSizeF content = contentSize();
    // A half-point tolerance keeps rounding from making a fitted picture draggable.
    return content.width() > width() + 0.5 || content.height() > height() + 0.5;
}

void ImageScrollView::resizeEvent(QResizeEvent*) {
    // A fitted picture stays fitted across a resize. Otherwise the zoom is kept within the new
    // limits, and the offset is clamped again.
    const bool fitted = m_zoom <= m_minZoom + FLT_EPSILON;
    setMaxMinZoomScalesForCurrentBounds();
    m_zoom = fitted ? m_minZoom : qBound(m_minZoom, m_zoom, m_maxZoom);
    setContentOffset(m_offset);
}

void ImageScrollView::mousePressEvent(QMouseEvent* event) {
    m_secondClick = false;
    // A fitted picture leaves the drag to the pager.
    if (!canPan()) {
        // Ignored events go on to the parent widget.
        event->ignore();
        return;
    }
    m_panning = true;
    m_dragged = false;
    m_lastDrag = event->position().toPoint();
    event->accept();
}

void ImageScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double tap has zoomed (its recogniser saw this first); the release that follows
    // belongs to it, and neither pans nor counts as a tap.
    m_secondClick = true;
    m_panning = false;
    event->accept();
}

void ImageScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_panning) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    // A move of more than 2 points (Manhattan distance) marks a drag. Smaller moves still pan, and
    // their release still counts as a tap.
    if ((at - m_lastDrag).manhattanLength() > 2)
        m_dragged = true;
    // The offset moves opposite to the pointer, so the content follows it.
    setContentOffset(m_offset - QPointF(at - m_lastDrag));
    m_lastDrag = at;
}

void ImageScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_secondClick) {
        m_secondClick = false;
        event->accept();
        return;
    }
    if (!m_panning) {
        event->ignore();
        return;
    }
    m_panning = false;
    // A press and release without a drag on a draggable picture is reported as a tap.
    if (!m_dragged && onTapWhilePanning)
        onTapWhilePanning();
}

void ImageScrollView::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the wheel is left to the parent. With Ctrl, each event zooms by 1.1 in or out,
    // whatever the size of the delta.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    setZoomScale(m_zoom * (event->angleDelta().y() > 0 ? 1.1 : 1.0 / 1.1));
}
