/*
 * Animates one transition over a fixed pair of pictures. The constructor notes the start time and
 * has the run loop call tick every frame. Each tick repaints until elapsed reaches 1, then stops
 * the timer and deletes the view. paintEvent passes elapsed through the timing curve, and paintAt
 * clears to black and dispatches on the kind picked from the type name. The turning kinds rotate
 * face corners in a travel frame, project them with perspective and warp the picture onto the
 * resulting quad. The ripple renders pixel by pixel on small copies made on first use.
 */
#include "ui/LayerTransitionView.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

#include <QEasingCurve>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>
#include <cmath>

namespace ui {

namespace {

// The frame period in seconds, passed to the run loop.
constexpr double kFrame = 1.0 / 60;
// The ripple's working size (longer side) and its waves, in working pixels.
constexpr int kRippleSize = 320;
// The wave period along the radius, and the width of the Gaussian band around the front. Two bands
// away the envelope is about 0.02, so the waves have all but vanished.
constexpr double kWaveLength = 16;
constexpr double kWaveBand = 36;

struct Point3 {
    double x, y, z;
};

// A point in front of (z < 0) or behind (z > 0) the screen, as the eye sees it.
QPointF project(const Point3& p, const QSizeF& size, double distance) {
    // Perspective about the view centre. With distance 1000, a point at z = 250 is scaled by
    // 1000/1250 = 0.8 towards the centre. At z = -250 it is scaled by 1.33 away from the centre.
    const double k = distance / (distance + p.z);
    return {size.width() / 2 + (p.x - size.width() / 2) * k,
            size.height() / 2 + (p.y - size.height() / 2) * k};
}

void drawOnQuad(QPainter& p, const QPixmap& picture, const QPolygonF& quad) {
    const QRectF source(QPointF(0, 0), picture.deviceIndependentSize());
    QTransform map;
    // QPolygonF of a rect holds five points, closing on the first, so mid(0, 4) keeps the four
    // corners quadToQuad needs. If no mapping can be built, nothing is drawn.
    if (!QTransform::quadToQuad(QPolygonF(source).mid(0, 4), quad, map))
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(map, true);
    // The source rect is in device-independent units. Passing the full pixel rect maps a high-DPI
    // pixmap whole onto the quad.
    p.drawPixmap(source, picture, QRectF(picture.rect()));
    p.restore();
}

// Everything on one side of a line: beyond `offset` along the unit normal `n`.
QPainterPath halfPlane(const QPointF& n, double offset, double reach) {
    // along is n turned a quarter. The path is a 2·reach by reach rectangle with one edge on the
    // line, so it covers that side only as far as reach.
    const QPointF along(-n.y(), n.x());
    const QPointF onLine = n * offset;
    QPainterPath path;
    path.moveTo(onLine - along * reach);
    path.lineTo(onLine + along * reach);
    path.lineTo(onLine + along * reach + n * reach);
    path.lineTo(onLine - along * reach + n * reach);
    path.closeSubpath();
    return path;
}

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

QEasingCurve curveOf(const QString& timing) {
    if (timing == QLatin1String("easeOut"))
        return QEasingCurve(QEasingCurve::OutQuad);
    if (timing == QLatin1String("easeIn"))
        return QEasingCurve(QEasingCurve::InQuad);
    if (timing == QLatin1String("easeInEaseOut"))
        return QEasingCurve(QEasingCurve::InOutQuad);
    // Unknown and empty timing names fall back to linear.
    return QEasingCurve(QEasingCurve::Linear);
}

} // namespace

LayerTransitionView::LayerTransitionView(const LayerTransition& transition, QPixmap from, QPixmap to,
                                         QWidget* parent)
    : QWidget(parent), m_transition(transition), m_kind(kindOf(transition.type)), m_from(std::move(from)),
      m_to(std::move(to)), m_start(fnd::Clock::monotonic()) {
    setObjectName(QStringLiteral("ui.layerTransition"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every kind starts by filling the rect with black, so no background needs painting
    // underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fnd::RunLoop::every(this, kFrame, [this] { tick(); });
}

LayerTransitionView::Kind LayerTransitionView::kindOf(const QString& type) {
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("push"), Kind::Push},         {QStringLiteral("cube"), Kind::Cube},
        {QStringLiteral("flip"), Kind::Flip},         {QStringLiteral("alignedFlip"), Kind::AlignedFlip},
        {QStringLiteral("rotate"), Kind::Rotate},     {QStringLiteral("rippleEffect"), Kind::Ripple},
        {QStringLiteral("cameraIris"), Kind::Iris},   {QStringLiteral("pageCurl"), Kind::Curl},
        {QStringLiteral("pageUnCurl"), Kind::UnCurl},
    };
    // Any other type name, empty included, is drawn as a cross-fade.
    return kinds.value(type, Kind::Fade);
}

double LayerTransitionView::elapsed() const {
    // A zero or negative duration counts as finished, so the next tick removes the view.
    if (m_transition.duration <= 0)
        return 1.0;
    // Time since the start over the duration, clamped to 0..1. For example, 0.15 into a 0.3
    // duration gives 0.5.
    return qBound(0.0, (fnd::Clock::monotonic() - m_start) / m_transition.duration, 1.0);
}

double LayerTransitionView::progress() const {
    return curveOf(m_transition.timing).valueForProgress(elapsed());
}

void LayerTransitionView::tick() {
    // Below 1 this only asks for a repaint. paintEvent reads the clock itself, so each frame shows
    // the time at which it is painted.
    if (elapsed() < 1.0) {
        update();
        return;
    }
    // Deletion is deferred because tick runs inside the run loop's callback for this very object.
    fnd::RunLoop::cancel(this);
    hide();
    deleteLater();
}

QPoint LayerTransitionView::towards() const {
    const QString& subtype = m_transition.subtype;
    if (subtype == QLatin1String(LayerTransition::kFromLeft))
        return {-1, 0};
    if (subtype == QLatin1String(LayerTransition::kFromTop))
        return {0, -1};
    if (subtype == QLatin1String(LayerTransition::kFromBottom))
        return {0, 1};
    // kFromRight and every other subtype, empty included, give (1, 0).
    return {1, 0};
}

void LayerTransitionView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAt(p, progress());
}

void LayerTransitionView::paintAt(QPainter& p, double t) {
    // Black shows wherever a kind leaves the rect uncovered, for example around a turning cube or
    // behind shrinking spun pictures.
    p.fillRect(rect(), Qt::black);
    switch (m_kind) {
    case Kind::Push:
        paintPush(p, t);
        break;
    case Kind::Cube:
        paintCube(p, t);
        break;
    case Kind::Flip:
    case Kind::AlignedFlip:
        paintFlip(p, t, m_kind == Kind::AlignedFlip);
        break;
    case Kind::Rotate:
        paintRotate(p, t);
        break;
    case Kind::Ripple:
        paintRipple(p, t);
        break;
    case Kind::Iris:
        paintIris(p, t);
        break;
    case Kind::Curl:
        paintCurl(p, t, m_from, m_to);
        break;
    case Kind::UnCurl:
        // An uncurl is a curl run backwards with the pictures swapped. At t = 0 the new picture is
        // fully lifted away, and it comes down over the old one.
        paintCurl(p, 1.0 - t, m_to, m_from);
        break;
    case Kind::Fade:
        p.drawPixmap(0, 0, m_from);
        // The old picture stays fully opaque underneath while the new one fades in over it.
        p.setOpacity(t);
        p.drawPixmap(0, 0, m_to);
        break;
    }
}

// The new picture pushes the old one out.
void LayerTransitionView::paintPush(QPainter& p, double t) const {
    const QPoint d = towards();
    // With (1, 0) on a 400-wide view at t = 0.25, the old picture sits at x = -100 and the new one
    // at 300. The two slide left together.
    const QPointF travel(d.x() * width(), d.y() * height());
    p.drawPixmap((-travel * t).toPoint(), m_from);
    p.drawPixmap((travel * (1.0 - t)).toPoint(), m_to);
}

// A cube turns a quarter: the old picture on its front face, the new one on the face that
// comes round from the side the new picture comes from.
void LayerTransitionView::paintCube(QPainter& p, double t) const {
    const QPoint d = towards();
    const bool vertical = d.y() != 0;
    // negative directions (fromLeft, fromTop) are handled by mirroring u, so the turning maths is
    // written only once.
    const bool positive = (vertical ? d.y() : d.x()) > 0;
    const double length = vertical ? height() : width();
    const double across = vertical ? width() : height();
    // The eye sits at 2.5 times the longer side. This keeps the perspective mild and every
    // projected z well above -distance.
    const double distance = 2.5 * qMax(width(), height());
    const double angle = qDegreesToRadians(90.0 * t);
    // Face corners in travel coordinates (u along the travel, v across), turned about the
    // cube's axis, then put on screen.
    const auto corner = [&](double u, double v, double z) {
        const double a = u - length / 2;
        const double b = z - length / 2;
        // This rotates about the cube's axis at u = z = length/2. The old face starts at z = 0,
        // and the new one stands at u = length, reaching back into the screen; at 90 degrees their
        // places swap.
        double turnedU = length / 2 + a * std::cos(angle) + b * std::sin(angle);
        const double turnedZ = length / 2 - a * std::sin(angle) + b * std::cos(angle);
        // For the negative directions the turned position is mirrored, so the new face comes round
        // from the left or the top.
        if (!positive)
            turnedU = length - turnedU;
        const Point3 point = vertical ? Point3{v, turnedU, turnedZ} : Point3{turnedU, v, turnedZ};
        return std::pair{project(point, size(), distance), turnedZ};
    };
    // Picture rows (or columns) in the order of the travel frame.
    const auto frameU = [&](double u) { return positive ? u : length - u; };
    struct Face {
        QPolygonF quad;
        double depth = 0;
    };
    const auto face = [&](bool isNew) {
        Face f;
        // Picture corners top-left, top-right, bottom-right, bottom-left.
        const QPointF corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const QPointF& c : corners) {
            const double pu = (vertical ? c.y() : c.x()) * length;
            const double pv = (vertical ? c.x() : c.y()) * across;
            const auto [onScreen, z] = isNew ? corner(length, pv, frameU(pu)) : corner(frameU(pu), pv, 0);
            f.quad << onScreen;
            // Depth is the mean z of the four corners. It is used only to decide which face is
            // painted first.
            f.depth += z / 4;
        }
        return f;
    };
    const Face old = face(false);
    const Face next = face(true);
    const auto draw = [&](const Face& f, const QPixmap& picture) { drawOnQuad(p, picture, f.quad); };
    // The face with the larger z is farther away, so it is painted first and the nearer face
    // covers it.
    if (old.depth > next.depth) {
        draw(old, m_from);
        draw(next, m_to);
    } else {
        draw(next, m_to);
        draw(old, m_from);
    }
}

// The layer turns over, showing the new picture on its back: about its middle, or (aligned)
// about the edge it is hinged on, swinging away and back.
void LayerTransitionView::paintFlip(QPainter& p, double t, bool aligned) const {
    const QPoint d = towards();
    const bool vertical = d.y() != 0;
    const double length = vertical ? height() : width();
    const double distance = 2.5 * qMax(width(), height());
    const bool firstHalf = t < 0.5;
    // The angle runs from 0 to 90 degrees over the old picture, then from -90 back to 0 over the
    // new one. Each picture is therefore drawn only while it faces forward; t = 0.75 gives -45.
    const double degrees = firstHalf ? 180.0 * t : 180.0 * t - 180.0;
    // An aligned flip takes the magnitude, hinged on the left or top edge. z = u·sin stays at 0 or
    // above, so the face swings back into the screen and returns instead of turning through.
    const double angle = qDegreesToRadians(aligned ? qAbs(degrees) : degrees);
    const double hinge = aligned ? 0 : length / 2;
    const auto corner = [&](const QPointF& c) {
        const double u = (vertical ? c.y() : c.x()) * length;
        const double v = vertical ? c.x() * width() : c.y() * height();
        const double a = u - hinge;
        const double turnedU = hinge + a * std::cos(angle);
        // With the hinge in the middle, a is negative on one half, so that half comes forward
        // while the other recedes.
        const double z = a * std::sin(angle);
        return project(vertical ? Point3{v, turnedU, z} : Point3{turnedU, v, z}, size(), distance);
    };
    QPolygonF quad;
    for (const QPointF& c : {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)})
        quad << corner(c);
    drawOnQuad(p, firstHalf ? m_from : m_to, quad);
}

// The old picture spins away and shrinks while the new one spins in.
void LayerTransitionView::paintRotate(QPainter& p, double t) const {
    const QPointF centre = QRectF(rect()).center();
    const auto spun = [&](const QPixmap& picture, double degrees, double scale, double opacity) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(opacity);
        // Translating to the centre, rotating, scaling and translating back turns and scales about
        // the centre rather than the top-left corner.
        p.translate(centre);
        p.rotate(degrees);
        p.scale(scale, scale);
        p.translate(-centre);
        p.drawPixmap(0, 0, picture);
        p.restore();
    };
    // At t = 0.5 both pictures are at 45 degrees (the old one +45, the new one -45), scaled to 0.7
    // and half opaque.
    spun(m_from, 90.0 * t, 1.0 - 0.6 * t, 1.0 - t);
    spun(m_to, -90.0 * (1.0 - t), 0.4 + 0.6 * t, t);
}

// Rings of waves spread from the middle; the new picture shows inside the front, through
// the waves' refraction.
void LayerTransitionView::paintRipple(QPainter& p, double t) {
    // The copies are made once, at the size the view has on the first ripple frame, and reused for
    // later frames.
    if (m_smallFrom.isNull()) {
        // The longer side becomes 320, so an 800x600 view works at 320x240. expandedTo keeps an
        // empty view at 1x1.
        const QSize small = size().scaled(kRippleSize, kRippleSize, Qt::KeepAspectRatio).expandedTo({1, 1});
        m_smallFrom = m_from.toImage().convertToFormat(QImage::Format_RGB32).scaled(small);
        m_smallTo = m_to.toImage().convertToFormat(QImage::Format_RGB32).scaled(small);
    }
    const int w = m_smallFrom.width();
    const int h = m_smallFrom.height();
    const QPointF centre(w / 2.0, h / 2.0);
    // The front runs from the centre at t = 0 to half the diagonal plus one band at t = 1. At the
    // end, the corners lie one band inside it.
    const double reach = std::hypot(w, h) / 2 + kWaveBand;
    const double front = reach * t;
    // The amplitude is in working pixels. It falls linearly from 7 to 0 by the end.
    const double amplitude = 7.0 * (1.0 - t);
    QImage frame(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QPointF offset = QPointF(x, y) - centre;
            const double r = std::hypot(offset.x(), offset.y());
            const double fromFront = r - front;
            // The envelope is 1 at the front and exp(-1) ≈ 0.37 one band (36) away.
            const double envelope = std::exp(-(fromFront * fromFront) / (kWaveBand * kWaveBand));
            const double wave = std::sin(fromFront / kWaveLength * 2 * M_PI) * envelope;
            const double shifted = r + amplitude * wave;
            // Each pixel samples along its own ray from the centre, pushed in or out by up to the
            // amplitude. The centre pixel samples itself to avoid dividing by zero.
            const QPointF at = r > 0 ? centre + offset * (shifted / r) : centre;
            // Truncated and clamped, so samples past the edge repeat the border pixel.
            const int sx = qBound(0, int(at.x()), w - 1);
            const int sy = qBound(0, int(at.y()), h - 1);
            // Inside the front the new picture shows; outside it, the old one.
            const QRgb pixel = fromFront < 0 ? m_smallTo.pixel(sx, sy) : m_smallFrom.pixel(sx, sy);
            // Crests catch the light, troughs darken.
            const int light = int(40.0 * wave);
            // wave stays within -1..1, so each channel moves by at most 40 and is clamped to
            // 0..255.
            line[x] = qRgb(qBound(0, qRed(pixel) + light, 255), qBound(0, qGreen(pixel) + light, 255),
                           qBound(0, qBlue(pixel) + light, 255));
        }
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The small frame is stretched back to the full view with smooth scaling.
    p.drawImage(rect(), frame);
}

// A round iris closes over the old picture and opens on the new one.
void LayerTransitionView::paintIris(QPainter& p, double t) const {
    const QPointF centre = QRectF(rect()).center();
    // Half the diagonal, so a fully open circle reaches the corners.
    const double full = std::hypot(width(), height()) / 2;
    const bool closing = t < 0.5;
    // The radius shrinks to 0 at t = 0.5 and then grows back. At t = 0.25 it is half of full, over
    // the old picture.
    const double radius = full * (closing ? 1.0 - 2 * t : 2 * t - 1.0);
    QPainterPath opening;
    opening.addEllipse(centre, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(opening);
    p.drawPixmap(0, 0, closing ? m_from : m_to);
    p.restore();
    p.setRenderHint(QPainter::Antialiasing);
    // A 6-pixel grey ring marks the iris edge. Outside the circle, the black from paintAt shows.
    p.setPen(QPen(QColor(70, 70, 70), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
}

// `page` lifts from the corner the new picture comes from and folds back over itself,
// `lifted` of the way, showing `under` where it has gone.
void LayerTransitionView::paintCurl(QPainter& p, double lifted, const QPixmap& page,
                                    const QPixmap& under) const {
    const QPoint d = towards();
    // The fold runs slanted across the travel, so a corner goes first.
    QPointF n = d.y() != 0 ? QPointF(0.35 * d.y(), d.y()) : QPointF(d.x(), 0.35 * d.x());
    n /= std::hypot(n.x(), n.y());
    const QRectF area = rect();
    // nearest and farthest are the corners' projections on n. The fold line sweeps between them.
    double nearest = dot(area.topLeft(), n);
    double farthest = nearest;
    for (const QPointF& c : {area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        nearest = qMin(nearest, dot(c, n));
        farthest = qMax(farthest, dot(c, n));
    }
    // lifted 0 puts the fold at the farthest corner, so nothing is lifted. lifted 1 puts it at the
    // nearest corner, so the whole page is gone.
    const double fold = farthest - lifted * (farthest - nearest);
    // Four diagonals, so each half-plane covers the whole view on its side of the fold.
    const double reach = 4.0 * std::hypot(width(), height());
    const QPainterPath gone = halfPlane(n, fold, reach);
    const QPainterPath kept = halfPlane(-n, -fold, reach);

    p.drawPixmap(0, 0, under);
    // A shadow where the page has just left.
    QLinearGradient shadow(n * fold, n * (fold + 40));
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillPath(gone, shadow);
    p.save();
    p.setClipPath(kept);
    p.drawPixmap(0, 0, page);
    p.restore();

    // The lifted part, folded over the line: the back of the page, pale, darker at the fold.
    const QTransform mirror(1 - 2 * n.x() * n.x(), -2 * n.x() * n.y(), -2 * n.x() * n.y(),
                            1 - 2 * n.y() * n.y(), 2 * fold * n.x(), 2 * fold * n.y());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(mirror, true);
    QPainterPath whole;
    whole.addRect(area);
    // The flap is the gone part of the view in coordinates before mirroring. Under the mirror
    // transform it lands on the kept side, next to the fold.
    const QPainterPath flap = whole.intersected(gone);
    p.setClipPath(flap);
    p.drawPixmap(0, 0, page);
    // A near-white wash at alpha 200 over the page pixels makes the back look pale. A trace of the
    // picture still shows through.
    p.fillPath(flap, QColor(250, 250, 250, 200));
    // Before mirroring this runs 60 pixels into the gone side. After the mirror, it darkens the
    // flap nearest the fold.
    QLinearGradient crease(n * fold, n * (fold + 60));
    crease.setColorAt(0, QColor(0, 0, 0, 70));
    crease.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillPath(flap, crease);
    p.restore();
}

} // namespace ui
