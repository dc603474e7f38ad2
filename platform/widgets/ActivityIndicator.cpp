/*
 * Draws a twelve-spoke spinner and turns it with a repeating run-loop timer registered on the
 * widget under a tag. startAnimating shows the widget and registers the timer, which advances the
 * frame counter that painting reads; stopAnimating cancels the timer by the same tag and may hide
 * the widget.
 */
#include "widgets/ActivityIndicator.h"

#include "foundation/RunLoop.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

namespace widgets {

namespace {
const QString kSpinTag = QStringLiteral("spin");
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    setAttribute(Qt::WA_TranslucentBackground);
    setVisible(false);
}

void ActivityIndicator::startAnimating() {
    // Returning early keeps a repeated start from registering the timer again.
    if (m_animating)
        return;
    m_animating = true;
    setVisible(true);
    // The interval is 1/kFrames seconds, so with 12 frames one full turn takes one second.
    fnd::RunLoop::every(
        this, 1.0 / kFrames,
        [this] {
            m_frame = (m_frame + 1) % kFrames;
            update();
        },
        kSpinTag);
}

void ActivityIndicator::stopAnimating() {
    m_animating = false;
    fnd::RunLoop::cancel(this, kSpinTag);
    if (m_hidesWhenStopped)
        setVisible(false);
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // Hiding applies at once only when idle; a running spinner is hidden later by stopAnimating.
    if (hides && !m_animating)
        setVisible(false);
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(QRectF(rect()).center());
    const qreal outer = std::min(width(), height()) / 2.0 - 1;
    const qreal inner = outer * 0.5;
    for (int i = 0; i < kFrames; ++i) {
        // The spoke at the current frame is brightest; those behind it fade.
        const int age = (m_frame - i + kFrames) % kFrames;
        p.setPen(QPen(QColor(255, 255, 255, m_animating ? 255 - age * 17 : 150), 2.2, Qt::SolidLine,
                      Qt::RoundCap));
        // Subtracting 90 degrees puts spoke 0 at the top; because y points down, later spokes
        // follow clockwise.
        const qreal angle = qDegreesToRadians(i * 360.0 / kFrames - 90);
        p.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                   QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
}

} // namespace widgets
