/*
 * Paints a progress bar and manages an optional text label inside it. fillsFrame() checks whether
 * a background colour or text is present, and that decides whether the track is the whole frame or
 * a slim strip across the middle. trackRect(), fillRect() and radiusFor() derive the shapes from
 * that choice. paintEvent() draws the background or the track, then the fill clipped to the track.
 * The label is a child widget that follows the bar's size until a screen moves it, and
 * updateClip() keeps its mask matched to the rounded frame when the radius, clipping, size or the
 * label's place changes.
 */
#include "widgets/ProgressBar.h"

#include "widgets/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

namespace widgets {
namespace {
constexpr qreal kSlimTrack = 6;

// Compares colours by the summed difference of their red, green and blue channels, ignoring alpha;
// for example (100,100,100) and (110,115,110) differ by 35, under 40, so they count as similar.
bool similar(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}
} // namespace

ProgressBar::ProgressBar(int style, QWidget* parent)
    : QWidget(parent), m_style(style == Bar ? Bar : Default), m_progressTint(PanelStyle::tint()),
      m_trackTint(m_style == Bar ? QColor(0, 0, 0, 40) : QColor(120, 130, 145, 90)) {
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(PanelStyle::font(11, true));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x1f, 0x2a, 0x36));
    m_label->setPalette(palette);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Recorded so resizeEvent can tell whether the label still sits where the bar last put it.
    m_labelAutoRect = rect();
    m_label->setGeometry(m_labelAutoRect);
    m_label->hide();
    // The filter sees the label's moves and resizes, so the clip mask can follow it.
    m_label->installEventFilter(this);
}

void ProgressBar::setProgress(double progress) {
    const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // An unchanged value skips the repaint, including NaN arriving again after NaN.
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    update();
}

void ProgressBar::setText(const QString& text) {
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
    update();
}

void ProgressBar::setBackgroundColor(const QColor& color) {
    m_background = color.isValid() ? color : QColor(Qt::transparent);
    update();
}

void ProgressBar::setProgressTintColor(const QColor& color) {
    m_progressTint = color;
    update();
}

void ProgressBar::setTrackTintColor(const QColor& color) {
    m_trackTint = color;
    update();
}

void ProgressBar::setCornerRadius(qreal radius) {
    m_cornerRadius = std::max<qreal>(0, radius);
    updateClip();
    update();
}

void ProgressBar::setClipsToBounds(bool clips) {
    m_clips = clips;
    updateClip();
    update();
}

bool ProgressBar::fillsFrame() const {
    return m_background.alpha() > 0 || !text().isEmpty();
}

QRectF ProgressBar::trackRect() const {
    const QRectF frame(rect());
    // Example: a 240x25 frame with no background and no text gives a 6-high strip from y 9.5 to
    // 15.5; a frame 6 or less high is used whole.
    if (fillsFrame() || frame.height() <= kSlimTrack)
        return frame;
    return QRectF(frame.left(), frame.center().y() - kSlimTrack / 2, frame.width(), kSlimTrack);
}

QRectF ProgressBar::fillRect() const {
    const QRectF track = trackRect();
    // The fill grows from the left edge: progress 0.5 on a 240-wide track is 120 wide.
    return QRectF(track.left(), track.top(), track.width() * m_progress, track.height());
}

QColor ProgressBar::fillColor() const {
    // A bar painted in its own tint would hide its progress: lighten the fill instead.
    if (m_background.alpha() > 0 && similar(m_background, m_progressTint))
        return m_progressTint.lighter(150);
    return m_progressTint;
}

qreal ProgressBar::radiusFor(const QRectF& track) const {
    // Bar style is square-cornered.
    if (m_style == Bar)
        return 0;
    // A slim strip, or no radius set, rounds into a pill; otherwise the set radius is used, capped
    // at half the height, so 20 on a 25-high frame gives 12.5.
    if (track.height() < rect().height() || m_cornerRadius <= 0)
        return track.height() / 2;
    return std::min(m_cornerRadius, track.height() / 2);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    const QRectF track = trackRect();
    const qreal radius = radiusFor(track);

    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    p.setPen(Qt::NoPen);
    // With a background, the whole frame is filled in that colour and the track tint is not drawn.
    if (m_background.alpha() > 0) {
        QPainterPath frameShape;
        frameShape.addRoundedRect(frame, radiusFor(frame), radiusFor(frame));
        p.fillPath(frameShape, m_background);
    } else {
        p.fillPath(shape, m_trackTint);
    }
    // Progress at 0 draws no fill at all.
    if (m_progress <= 0)
        return;
    // Clipping to the track keeps a short fill inside the track's rounded ends.
    p.setClipPath(shape);
    QPainterPath fill;
    fill.addRoundedRect(fillRect(), radius, radius);
    p.fillPath(fill, fillColor());
}

void ProgressBar::resizeEvent(QResizeEvent*) {
    // The label follows the bar until a screen places it itself.
    if (m_label->geometry() == m_labelAutoRect) {
        // Refreshing the recorded rect keeps the comparison valid for the next resize.
        m_labelAutoRect = rect();
        m_label->setGeometry(m_labelAutoRect);
    }
    updateClip();
}

bool ProgressBar::eventFilter(QObject* watched, QEvent* e) {
    // A label the screen moves keeps being clipped to the bar's shape where it now is.
    if (watched == m_label && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        updateClip();
    // Returning false lets the label handle the event as usual.
    return false;
}

void ProgressBar::updateClip() {
    // Without clipping, or without a radius, the label keeps no mask.
    if (!m_clips || m_cornerRadius <= 0) {
        m_label->clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // The mask is in the label's own coordinates, so the bar's rounded rect is shifted by the
    // label's position; a label moved 10 to the right is masked by the shape shifted 10 to the
    // left.
    m_label->setMask(QRegion(shape.translated(-m_label->pos()).toFillPolygon().toPolygon()));
}

} // namespace widgets
