/*
 * Draws the busy panel over its host: a faint wash over the whole host, then a rounded box with a
 * spinner and wrapped title lines. The box is placed around a chosen point or the host's middle.
 * boxRect is the geometry shared by painting and by the spinner's partial repaints. updateSpinner
 * starts or cancels the spinner timer whenever animation or visibility changes, so the timer runs
 * only while the view is animating and visible. hostResized drops a centre that sat on the old
 * middle, so the box recentres.
 */
#include "widgets/ActivityPanelView.h"

#include "foundation/RunLoop.h"
#include "widgets/PanelStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace widgets {
namespace {
// The tag under which the spinner's repeating timer is registered, checked and cancelled.
const QString kSpinTag = QStringLiteral("spin");
constexpr qreal kSpinnerSize = 38;
constexpr qreal kPadding = 18;
constexpr qreal kGap = 12;
constexpr qreal kMinWidth = 112;
constexpr qreal kMaxWidth = 300;
constexpr qreal kMargin = 16;
constexpr int kTitlePixels = 15;
} // namespace

ActivityPanelView::ActivityPanelView(QWidget* host) : CoverView(host) {}

void ActivityPanelView::setTitle(const QString& title) {
    m_title = title;
    update();
}

void ActivityPanelView::setCenter(std::optional<QPointF> center) {
    m_center = center;
    update();
}

void ActivityPanelView::setAnimating(bool animating) {
    m_animating = animating;
    updateSpinner();
}

void ActivityPanelView::showEvent(QShowEvent*) {
    updateSpinner();
}

void ActivityPanelView::hideEvent(QHideEvent*) {
    updateSpinner();
}

void ActivityPanelView::updateSpinner() {
    // The spinner's timer runs only while someone can see it turn.
    const bool spin = m_animating && isVisible();
    // isSpinning asks the run loop whether the tagged timer is pending, so the timer itself is the
    // state. This check avoids registering the timer twice or cancelling one that is absent.
    if (spin == isSpinning())
        return;
    if (!spin) {
        fnd::RunLoop::cancel(this, kSpinTag);
        // Repaints so the spinner shows the new state at once.
        update();
        return;
    }
    fnd::RunLoop::every(
        this, kFrameSeconds,
        [this] {
            m_frame = (m_frame + 1) % kFrames;
            // Each tick repaints only the box, widened by two pixels on every side, not the whole
            // cover.
            update(boxRect().toAlignedRect().adjusted(-2, -2, 2, 2));
        },
        kSpinTag);
}

bool ActivityPanelView::isSpinning() const {
    return fnd::RunLoop::isPending(const_cast<ActivityPanelView*>(this), kSpinTag);
}

QStringList ActivityPanelView::titleLines(qreal width) const {
    return PanelStyle::wrapLines(m_title, PanelStyle::font(kTitlePixels, true), width, 3);
}

QRectF ActivityPanelView::boxRect() const {
    // The widest the box may be is the host width less both margins, clamped between 112 and 300.
    // Example: a 320-wide host gives min(300, 288) = 288, and a 100-wide host gives max(112, 68) =
    // 112.
    const qreal maxWidth = std::max<qreal>(kMinWidth, std::min<qreal>(kMaxWidth, width() - 2 * kMargin));
    const QFontMetricsF fm(PanelStyle::font(kTitlePixels, true));
    // Lines wrap to that widest box less padding, with 3 passed to PanelStyle::wrapLines as the
    // line limit.
    const QStringList lines = titleLines(maxWidth - 2 * kPadding);
    qreal textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    // Without a title the box is a square sized to the spinner: 38 + 2 × 18 + 8 = 82 on each side.
    qreal w = kSpinnerSize + 2 * kPadding + 8;
    qreal h = w;
    if (!lines.isEmpty()) {
        // With a title, the width fits the widest line plus padding, clamped to 112..maxWidth. The
        // height stacks padding, spinner, gap, lines and padding; for example, two lines at 18 px
        // spacing give 18 + 38 + 12 + 36 + 18 = 122.
        w = std::clamp(textWidth + 2 * kPadding + 8, kMinWidth, maxWidth);
        h = kPadding + kSpinnerSize + kGap + lines.size() * fm.lineSpacing() + kPadding;
    }
    // An unset centre follows the cover's own middle, so the box recentres on every resize without
    // any stored state.
    const QPointF c = m_center.value_or(QRectF(rect()).center());
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

void ActivityPanelView::paintSpinner(QPainter& p, const QPointF& centre) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(centre);
    const qreal outer = kSpinnerSize / 2;
    const qreal inner = outer * 0.48;
    const bool spinning = m_animating;
    for (int i = 0; i < kFrames; ++i) {
        // The spoke at the current frame is brightest; the ones behind it fade out.
        const int age = (m_frame - i + kFrames) % kFrames;
        // Each step of age loses 17 alpha, from 255 at age 0 down to 68 at age 11. When not
        // animating, all spokes share 150.
        const int alpha = spinning ? 255 - age * 17 : 150;
        p.setPen(QPen(QColor(255, 255, 255, alpha), 3.4, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = qDegreesToRadians(i * 360.0 / kFrames - 90);
        p.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                   QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
    p.restore();
}

void ActivityPanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint black wash over the whole cover, drawn before the box.
    p.fillRect(rect(), QColor(0, 0, 0, 40));
    const QRectF box = boxRect();
    PanelStyle::paintPanel(p, box);

    // Lines are wrapped again, this time to the inner width of the box as drawn.
    const QStringList lines = titleLines(box.width() - 2 * kPadding);
    // Without a title the spinner sits in the box's vertical middle. With one it is pinned below
    // the top padding, leaving room for the lines beneath.
    const qreal spinnerTop = lines.isEmpty() ? box.center().y() - kSpinnerSize / 2 : box.top() + kPadding;
    paintSpinner(p, QPointF(box.center().x(), spinnerTop + kSpinnerSize / 2));
    if (lines.isEmpty())
        return;
    const QFont font = PanelStyle::font(kTitlePixels, true);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(PanelStyle::text());
    qreal y = spinnerTop + kSpinnerSize + kGap;
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), fm.lineSpacing()), Qt::AlignCenter, line);
        y += fm.lineSpacing();
    }
}

void ActivityPanelView::hostResized(const QSize& oldSize) {
    // A centre placed in the middle of the host stays in the middle when the host turns.
    const QPointF oldMiddle = QRectF(QPointF(0, 0), QSizeF(oldSize)).center();
    // The Manhattan test allows up to one pixel of drift. Example: an old 320×480 host has its
    // middle at (160, 240). A centre at (160.5, 240) is dropped and then follows the new middle,
    // while one at (100, 240) is kept.
    if (m_center && (*m_center - oldMiddle).manhattanLength() <= 1.0)
        m_center.reset();
}

} // namespace widgets
