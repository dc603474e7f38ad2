/*
 * Paints one PDF page from PageRenderCache, centred inside a margin, scaled by m_zoom and shifted
 * by m_pan over a dark backdrop. setCurrentPage resets the zoom and, when a slide is allowed,
 * keeps the old page's image in m_outgoing while PageTurnAnimator moves m_progress from 0 to 1;
 * paintEvent draws both pages from that state. Above zoom 1, a sharper image is rendered once
 * input pauses, through a tagged RunLoop timer. Keys, wheel, mouse and gestures all end in
 * setCurrentPage, setZoom, or a pan followed by clampPan.
 */
#include "pdf/PdfPageView.h"

#include "pdf/PageRenderCache.h"

#include "foundation/RunLoop.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHash>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace pdf {
namespace {
// Gap in logical pixels between the fitted page and each view edge; clampPan also allows this much
// slack past a zoomed page's edge.
constexpr int kMargin = 16;
constexpr int kTurnMs = 300;
constexpr double kDoubleClickZoom = 2.5;
constexpr int kSwipeDistance = 60;
const QColor kBackdrop(0x2b, 0x2d, 0x31);
// The RunLoop tag lets a new sharp-zoom request replace the pending one; the delay below is in
// seconds, like the double-click interval passed to RunLoop::after.
const QString kZoomTag = QStringLiteral("sharp-zoom");
constexpr double kSharpZoomDelay = 0.12;
} // namespace

PdfPageView::PdfPageView(QPdfDocument* document, QWidget* parent)
    : QWidget(parent), m_doc(document), m_cache(new PageRenderCache(document, this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Opaque because paintEvent fills the whole rect with the backdrop first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMinimumSize(100, 100);
}

PdfPageView::~PdfPageView() = default;

int PdfPageView::pageCount() const {
    return m_doc ? m_doc->pageCount() : 0;
}

void PdfPageView::updateTargetSize() {
    // The target box is in device pixels: an 800x600 view at ratio 2 asks for (800-32)x(600-32)x2
    // = 1536x1136.
    const QSize box = (QSizeF(size() - QSize(2 * kMargin, 2 * kMargin)) * devicePixelRatioF()).toSize();
    m_cache->setDevicePixelRatio(devicePixelRatioF());
    m_cache->setTargetSize(box);
    m_cache->prefetchNeighbours();
    // The sharp image was made for the old size; dropping it makes currentImage ask for a new one.
    m_zoomImage = {};
}

void PdfPageView::resizeEvent(QResizeEvent*) {
    updateTargetSize();
    // The fitted rect changed, so the old pan may now exceed its limits.
    clampPan();
}

QRectF PdfPageView::fittedRect(int page) const {
    // The cache sizes pages in device pixels; dividing by the ratio gives view coordinates.
    const QSizeF logical = QSizeF(m_cache->fittedSize(page)) / devicePixelRatioF();
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - logical.width() / 2, centre.y() - logical.height() / 2, logical.width(),
                  logical.height());
}

QRectF PdfPageView::pageRect() const {
    const QRectF fit = fittedRect(m_page);
    if (m_zoom <= 1.0)
        return fit;
    // Example: a 400x500 fit centred at (300, 300) at zoom 2 with no pan gives an 800x1000 rect at
    // (-100, -200).
    const QSizeF zoomed = fit.size() * m_zoom;
    const QPointF centre = fit.center() + m_pan;
    return QRectF(centre.x() - zoomed.width() / 2, centre.y() - zoomed.height() / 2, zoomed.width(),
                  zoomed.height());
}

void PdfPageView::setCurrentPage(int page, bool animated) {
    const int count = pageCount();
    if (count == 0)
        return;
    page = std::clamp(page, 0, count - 1);
    // This page is already sliding in; returning lets that turn run on untouched.
    if (page == m_page && !m_outgoing.isNull())
        return;
    if (page == m_page) {
        m_cache->setCurrentPage(page);
        update();
        return;
    }
    const int direction = page > m_page ? 1 : -1;
    // Slides only at fit zoom and while shown; otherwise the switch is immediate.
    const bool slide = animated && m_zoom <= 1.0 && isVisible();
    // Ends any turn first; its finish handler clears m_outgoing, which must happen before the new
    // outgoing image is captured.
    m_animator.finishNow();
    if (slide) {
        // Captured before m_page changes, so this is the page being left.
        m_outgoing = currentImage();
        m_outgoingPage = m_page;
    }
    m_page = page;
    // Each page opens fitted, with no pan and no stale sharp image.
    m_zoom = 1.0;
    m_pan = {};
    m_zoomImage = {};
    // Neighbours are prefetched once the slide is over, so rendering never steals its frames.
    m_cache->setCurrentPage(page, false);
    emit currentPageChanged(page);
    if (!slide) {
        m_cache->prefetchNeighbours();
        update();
        return;
    }
    m_direction = direction;
    m_progress = 0;
    // In instant mode the finish handler below runs before start returns.
    m_animator.start(
        kTurnMs,
        [this](double t) {
            m_progress = t;
            update();
        },
        [this] {
            m_outgoing = {};
            m_outgoingPage = -1;
            m_progress = 1.0;
            m_cache->prefetchNeighbours();
            update();
        });
}

void PdfPageView::setZoom(double zoom, QPointF anchor) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Changes under 0.001 are ignored, so repeated requests clamped to 1 or 5 do not repaint.
    if (std::abs(zoom - m_zoom) < 1e-3)
        return;
    // A running turn is finished so pageRect measures the settled page.
    m_animator.finishNow();
    const QRectF before = pageRect();
    if (anchor.x() < 0)
        anchor = QRectF(rect()).center();
    // Keep the point under the anchor fixed: same relative position on the page after the change.
    const QPointF rel((anchor.x() - before.left()) / before.width(),
                      (anchor.y() - before.top()) / before.height());
    m_zoom = zoom;
    if (m_zoom <= 1.0) {
        m_pan = {};
    } else {
        const QRectF fit = fittedRect(m_page);
        const QSizeF zoomed = fit.size() * m_zoom;
        // Example: with the anchor 25% across a fit 400 wide, at zoom 2 the 800-wide page is
        // placed so the anchor sits 200 px from its left edge.
        const QPointF newTopLeft(anchor.x() - rel.x() * zoomed.width(),
                                 anchor.y() - rel.y() * zoomed.height());
        // Pan is stored as the zoomed centre's offset from the fitted centre, which is how
        // pageRect reads it.
        m_pan = newTopLeft + QPointF(zoomed.width() / 2, zoomed.height() / 2) - fit.center();
    }
    clampPan();
    emit zoomChanged(m_zoom);
    update();
}

void PdfPageView::clampPan() {
    if (m_zoom <= 1.0) {
        m_pan = {};
        return;
    }
    const QRectF fit = fittedRect(m_page);
    const QSizeF zoomed = fit.size() * m_zoom;
    // Larger than the view: no gap at either edge. Smaller: stay centred.
    const double maxX = std::max(0.0, (zoomed.width() - width()) / 2 + kMargin);
    const double maxY = std::max(0.0, (zoomed.height() - height()) / 2 + kMargin);
    // centreOffset is zero while fittedRect is centred; the pan may move up to maxX either side of
    // it. For example, a zoomed width of 1000 in a 600-wide view gives 200 + 16 = 216.
    const QPointF centreOffset = QRectF(rect()).center() - fit.center();
    m_pan.setX(std::clamp(m_pan.x(), centreOffset.x() - maxX, centreOffset.x() + maxX));
    m_pan.setY(std::clamp(m_pan.y(), centreOffset.y() - maxY, centreOffset.y() + maxY));
}

void PdfPageView::setCurrentHighlight(int page, const QList<QRectF>& rects) {
    m_currentHitPage = page;
    // The stressed rects are kept apart from highlightsForPage and drawn on top, only on this
    // page.
    m_currentHit = rects;
    update();
}

QImage PdfPageView::currentImage() {
    if (m_zoom <= 1.0)
        return m_cache->page(m_page);
    // The sharp image counts only if it belongs to the current page.
    const bool havePage = m_zoomImagePage == m_page && !m_zoomImage.isNull();
    // This runs from paintEvent, so each paint while the image is stale restarts the delay; the
    // render happens once painting and zooming pause.
    if (!havePage || std::abs(m_zoomImageScale - m_zoom) > 1e-3)
        scheduleSharpZoom();
    // Until the sharp render arrives, the nearest picture we have is stretched.
    return havePage ? m_zoomImage : m_cache->page(m_page);
}

// Pinches and key repeats change the zoom many times a second; only the zoom the user
// settles on is rendered at full resolution.
void PdfPageView::scheduleSharpZoom() {
    if (fnd::RunLoop::isPending(this, kZoomTag))
        fnd::RunLoop::cancel(this, kZoomTag);
    fnd::RunLoop::after(
        this, kSharpZoomDelay,
        [this] {
            // The user may have zoomed back out during the delay.
            if (m_zoom <= 1.0)
                return;
            // Renders at the zoom current when the timer fires, not when the render was requested.
            m_zoomImage = m_cache->pageScaled(m_page, m_zoom);
            m_zoomImagePage = m_page;
            m_zoomImageScale = m_zoom;
            update();
        },
        kZoomTag);
}

void PdfPageView::paintPage(QPainter& p, const QImage& image, const QRectF& rect, int page) {
    // Whole device pixels: an image drawn at its own size is a plain copy, not a resample.
    const QRectF r(QPointF(rect.topLeft().toPoint()), rect.size());
    const QSizeF logical = image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
    // Within one pixel of the image's own logical size counts as exact, and the image is drawn
    // without scaling.
    const bool exact =
        std::abs(logical.width() - r.width()) < 1 && std::abs(logical.height() - r.height()) < 1;
    // A soft shadow lifts the paper off the backdrop: thin strips around the edge, fading out.
    // Opaque shades of the backdrop: blended or stroked edges cost milliseconds per frame.
    for (int i = 1; i <= 4; ++i) {
        // Alpha runs 38, 28, 18, 8 out of 255 from the innermost ring outward; each shade is the
        // backdrop darkened by that fraction.
        const double alpha = (48 - i * 10) / 255.0;
        const QColor shade =
            QColor::fromRgbF(float(kBackdrop.redF() * (1 - alpha)), float(kBackdrop.greenF() * (1 - alpha)),
                             float(kBackdrop.blueF() * (1 - alpha)));
        // Each ring grows by one pixel per side and sits 2 px lower, so the shadow falls below the
        // page.
        const QRectF ring = r.adjusted(-i, -i + 2, i, i + 2);
        p.fillRect(QRectF(ring.left(), ring.top(), ring.width(), 1), shade);
        p.fillRect(QRectF(ring.left(), ring.bottom() - 1, ring.width(), 1), shade);
        p.fillRect(QRectF(ring.left(), ring.top() + 1, 1, ring.height() - 2), shade);
        p.fillRect(QRectF(ring.right() - 1, ring.top() + 1, 1, ring.height() - 2), shade);
    }
    if (image.isNull()) {
        p.fillRect(r, Qt::white);
    } else if (exact) {
        p.drawImage(r.topLeft(), image);
    } else {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, image);
        p.restore();
    }
    if (!highlightsForPage || !m_doc)
        return;
    // Hit rects are in page points; the page's point size sets the scale.
    const QSizeF points = m_doc->pagePointSize(page);
    if (points.isEmpty())
        return;
    // Example: a page 612 points wide drawn 306 px wide gives sx = 0.5.
    const double sx = r.width() / points.width();
    const double sy = r.height() / points.height();
    auto toView = [&](const QRectF& pr) {
        // Each mapped rect grows by a pixel on every side, so the mark extends just past the hit.
        return QRectF(r.left() + pr.left() * sx, r.top() + pr.top() * sy, pr.width() * sx, pr.height() * sy)
            .adjusted(-1, -1, 1, 1);
    };
    // No hits on show (search closed): the current one is not marked either.
    const QList<QRectF> hits = highlightsForPage(page);
    if (hits.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 10, 110));
    for (const QRectF& hit : hits)
        p.drawRoundedRect(toView(hit), 2, 2);
    // The stressed hit is drawn over the plain ones, in orange with an outline.
    if (page == m_currentHitPage) {
        p.setBrush(QColor(255, 149, 0, 150));
        p.setPen(QPen(QColor(230, 110, 0), 1.5));
        for (const QRectF& hit : m_currentHit)
            p.drawRoundedRect(toView(hit), 2, 2);
    }
}

void PdfPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A zoomed page is larger than the view; nothing may spill onto the bars around it.
    p.setClipRect(rect());
    p.fillRect(rect(), kBackdrop);
    if (pageCount() == 0)
        return;
    const QImage image = currentImage();
    QRectF target = pageRect();
    // While a turn runs, the pages move one view width apart. Going forward at progress 0.25 in an
    // 800-wide view, the old page sits 200 px left and the new one 600 px right of place.
    if (!m_outgoing.isNull() && m_progress < 1.0) {
        const double travel = width();
        const QRectF out = fittedRect(m_outgoingPage).translated(-m_direction * m_progress * travel, 0);
        target.translate(m_direction * (1.0 - m_progress) * travel, 0);
        // The outgoing page is painted first, so the incoming one overlaps it.
        paintPage(p, m_outgoing, out, m_outgoingPage);
    }
    paintPage(p, image, target, m_page);
}

void PdfPageView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Plus ||
        event->key() == Qt::Key_Equal) {
        // Each step multiplies by 1.25 (1, 1.25, 1.5625), and setZoom clamps the result to 1
        // through 5.
        setZoom(m_zoom * 1.25);
        return;
    }
    if (event->matches(QKeySequence::ZoomOut) || event->key() == Qt::Key_Minus) {
        setZoom(m_zoom / 1.25);
        return;
    }
    // Zoomed in, the arrows move over the page; page keys still turn it.
    if (m_zoom > 1.0) {
        constexpr double kStep = 60;
        // The page moves against the arrow, so Left reveals more of the page's left side.
        const QHash<int, QPointF> pans = {{Qt::Key_Left, {kStep, 0}},
                                          {Qt::Key_Right, {-kStep, 0}},
                                          {Qt::Key_Up, {0, kStep}},
                                          {Qt::Key_Down, {0, -kStep}}};
        if (const auto it = pans.constFind(event->key()); it != pans.constEnd()) {
            m_pan += *it;
            clampPan();
            update();
            return;
        }
    }
    // When zoomed, the arrows were consumed above, so here they turn pages only at fit zoom.
    switch (event->key()) {
    case Qt::Key_0:
        setZoom(1.0);
        return;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Down:
        nextPage();
        return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
    case Qt::Key_Up:
        previousPage();
        return;
    case Qt::Key_Home:
        setCurrentPage(0);
        return;
    case Qt::Key_End:
        setCurrentPage(pageCount() - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PdfPageView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of 120 multiplies the zoom by 1.0015^120, about 1.2, anchored under the
        // cursor.
        setZoom(m_zoom * std::pow(1.0015, delta.y()), event->position());
        return;
    }
    if (m_zoom > 1.0) {
        // Pixel deltas are used as given; without them, half the angle delta is used.
        m_pan += QPointF(event->pixelDelta().isNull() ? delta / 2 : event->pixelDelta());
        clampPan();
        update();
        return;
    }
    // One notch (120) turns one page; smooth-scrolling devices add up to the same.
    m_wheelAccum += std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
    // A negative total turns forward: three -50 deltas add up to -150, turn one page and leave -30
    // for later events.
    while (m_wheelAccum <= -120) {
        m_wheelAccum += 120;
        nextPage();
    }
    while (m_wheelAccum >= 120) {
        m_wheelAccum -= 120;
        previousPage();
    }
}

void PdfPageView::mousePressEvent(QMouseEvent* event) {
    m_pressPos = m_lastPos = event->position();
    m_dragging = false;
    // Clears the flag a double click sets, so only that double click's own release is skipped.
    m_ignoreRelease = false;
    setFocus(Qt::MouseFocusReason);
}

void PdfPageView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Past 8 px of Manhattan distance, the press becomes a drag and no longer counts as a tap.
    if ((event->position() - m_pressPos).manhattanLength() > 8)
        m_dragging = true;
    if (m_zoom > 1.0) {
        // Pans by the movement since the last event, so the page follows the pointer.
        m_pan += event->position() - m_lastPos;
        clampPan();
        update();
    }
    m_lastPos = event->position();
}

void PdfPageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF travel = event->position() - m_pressPos;
    if (m_dragging) {
        m_dragging = false;
        // A swipe turns the page only at fit zoom, over more than 60 px sideways, and when more
        // sideways than vertical; leftward means next.
        if (m_zoom <= 1.0 && std::abs(travel.x()) > kSwipeDistance &&
            std::abs(travel.x()) > std::abs(travel.y()))
            travel.x() < 0 ? nextPage() : previousPage();
        return;
    }
    if (m_ignoreRelease) {
        // This is the release of a double click, which has already zoomed.
        m_ignoreRelease = false;
        return;
    }
    // Wait out a possible second click, which zooms instead.
    fnd::RunLoop::after(
        this, QApplication::doubleClickInterval() / 1000.0, [this] { emit tapped(); }, QStringLiteral("tap"));
}

void PdfPageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Stops the tap that the first click's release scheduled.
    fnd::RunLoop::cancel(this, QStringLiteral("tap"));
    m_ignoreRelease = true;
    // Toggles between fit and 2.5, keeping the point under the cursor in place.
    setZoom(m_zoom > 1.0 ? 1.0 : kDoubleClickZoom, event->position());
}

bool PdfPageView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                m_pinchStartZoom = m_zoom;
            setZoom(m_pinchStartZoom * pinch->totalScaleFactor(),
                    mapFromGlobal(pinch->centerPoint().toPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // Native zoom values are increments, so they compound on the current zoom.
            setZoom(m_zoom * (1.0 + native->value()), native->position());
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace pdf
