/*
 * Paints screen-change animations from pixmaps. start stretches the overlay over its parent,
 * raises it and runs a 0-to-1 animation whose value drives repaints. paintEvent picks the push,
 * slide or sheet painter by kind, and the push and slide painters end by cross-fading the fade
 * rects. When the animation finishes, the overlay deletes itself.
 */
#include "ui/TransitionOverlay.h"

#include "ui/Animation.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace ui {

namespace {
// How far the screen underneath moves during a push, as a share of the width.
constexpr double kUnderShift = 0.3;
constexpr int kShadowWidth = 12;

// Darkens a strip just left of x, from clear to a light shade, so the moving picture's left edge
// casts a shadow.
void paintEdgeShadow(QPainter& p, int x, int height) {
    QLinearGradient shadow(x - kShadowWidth, 0, x, 0);
    shadow.setColorAt(0, QColor(0, 0, 0, 0));
    shadow.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(QRect(x - kShadowWidth, 0, kShadowWidth, height), shadow);
}
} // namespace

bool TransitionOverlay::wanted(bool animated, const QWidget* host) {
    return animated && !Animation::isInstant() && host && host->isVisible() && !host->size().isEmpty();
}

void TransitionOverlay::settleLayouts() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

TransitionOverlay::TransitionOverlay(Kind kind, QPixmap from, QPixmap to, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_from(std::move(from)), m_to(std::move(to)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the area behind a widget with this attribute; the sheet kinds do not set
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent, kind != Kind::SheetIn && kind != Kind::SheetOut);
    setObjectName(QStringLiteral("ui.transition"));
}

void TransitionOverlay::setSheet(QPixmap sheet, const QRect& rect, const QRect& dimmed, const QColor& dim) {
    m_sheet = std::move(sheet);
    m_sheetRect = rect;
    m_dimmed = dimmed;
    m_dim = dim;
}

void TransitionOverlay::start() {
    // Covering the whole parent and raising above siblings puts the pictures over the real
    // widgets, which already show the new state.
    setGeometry(parentWidget() ? parentWidget()->rect() : rect());
    show();
    raise();
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    const bool push = m_kind == Kind::PushForward || m_kind == Kind::PushBack;
    m_animation->setEasingCurve(push ? QEasingCurve::InOutQuad : QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    // The animation is a child of the overlay, so deleting the overlay when it finishes removes
    // both.
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    m_animation->start();
}

void TransitionOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double t = m_progress;
    switch (m_kind) {
    case Kind::PushForward:
    case Kind::PushBack:
        paintPush(p, t, m_kind == Kind::PushForward);
        break;
    case Kind::SlideUp:
    case Kind::SlideDown:
        paintSlide(p, t, m_kind == Kind::SlideUp);
        break;
    case Kind::SheetIn:
    case Kind::SheetOut:
        // For SheetOut, the painter gets a shown value that goes from 1 to 0.
        paintSheet(p, m_kind == Kind::SheetIn ? t : 1.0 - t);
        break;
    }
}

void TransitionOverlay::paintPush(QPainter& p, double t, bool forward) const {
    const int w = width();
    QRegion moving(rect());
    for (const QRect& r : m_fadeRects)
        moving -= r;
    p.save();
    // Fade rects are clipped out here and drawn by paintFades after restore, so bars stay in place
    // while the rest moves.
    p.setClipRegion(moving);
    p.fillRect(rect(), palette().window());
    // The screen on top moves the whole width, the one under it a third.
    const QPixmap& under = forward ? m_from : m_to;
    const QPixmap& over = forward ? m_to : m_from;
    const double overShown = forward ? t : 1.0 - t;
    p.drawPixmap(QPoint(int(-w * kUnderShift * overShown), 0), under);
    p.fillRect(rect(), QColor(0, 0, 0, int(40 * overShown)));
    // Example for a forward push with w 320 at t 0.5: the under picture sits at x -48, the dim has
    // alpha 20 and the over picture starts at x 160; at t 1 these reach -96 and 0.
    const int overX = int(w * (1.0 - overShown));
    paintEdgeShadow(p, overX, height());
    p.drawPixmap(QPoint(overX, 0), over);
    p.restore();
    paintFades(p, t);
}

void TransitionOverlay::paintSlide(QPainter& p, double t, bool up) const {
    // With height 480 and movingTop 64, travel is 416, so sliding up at t 0.25 draws the moving
    // part's top at 64 + 312.
    const int travel = height() - m_movingTop;
    const QPixmap& still = up ? m_from : m_to;
    const QPixmap& moving = up ? m_to : m_from;
    const int offset = int(travel * (up ? 1.0 - t : t));
    p.drawPixmap(QPoint(0, 0), still);
    const QRect source(0, m_movingTop, width(), travel);
    p.drawPixmap(
        QRect(QPoint(0, m_movingTop + offset), source.size()), moving,
        QRect(source.topLeft() * moving.devicePixelRatio(), source.size() * moving.devicePixelRatio()));
    paintFades(p, t);
}

void TransitionOverlay::paintSheet(QPainter& p, double shown) const {
    p.drawPixmap(QPoint(0, 0), m_from);
    QColor dim = m_dim;
    // The dim fades with the sheet: an alpha of 0.4 at shown 0.5 gives 0.2.
    dim.setAlphaF(m_dim.alphaF() * shown);
    p.fillRect(m_dimmed, dim);
    if (m_sheet.isNull())
        return;
    const double scale = 0.9 + 0.1 * shown;
    p.save();
    p.setOpacity(shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving to the centre, scaling, then moving back by half the size scales the sheet about its
    // centre, from 0.9 up to full size.
    p.translate(QPointF(m_sheetRect.center()) + QPointF(0.5, 0.5));
    p.scale(scale, scale);
    p.translate(-QPointF(m_sheetRect.size().width(), m_sheetRect.size().height()) / 2);
    p.drawPixmap(QRect(QPoint(0, 0), m_sheetRect.size()), m_sheet);
    p.restore();
}

void TransitionOverlay::paintFades(QPainter& p, double t) const {
    for (const QRect& r : m_fadeRects) {
        const QRect source(r.topLeft() * m_from.devicePixelRatio(), r.size() * m_from.devicePixelRatio());
        p.setOpacity(1.0);
        p.drawPixmap(r, m_from, source);
        p.setOpacity(t);
        // The new picture goes over the old one at opacity t, so at t 0 only the old one shows.
        p.drawPixmap(r, m_to, source);
    }
    p.setOpacity(1.0);
}

} // namespace ui
