/*
 * Draws the alert as a dimmed cover over its window, with a centred rounded box that holds the
 * wrapped title and a ProgressBar child. boxRect() derives the box from the widget's width and the
 * title. placeBar() and paintEvent() both recompute the box through it, so the bar and the text
 * stay in the same box when the title or the size changes.
 */
#include "widgets/ProgressAlertView.h"

#include "widgets/PanelStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace widgets {
namespace {
// Widest the box gets; on a narrower window the box instead leaves kMargin free on each side.
constexpr qreal kMaxWidth = 284;
constexpr qreal kMargin = 18;
constexpr qreal kPadding = 20;
constexpr qreal kGap = 16;
constexpr qreal kBarHeight = 8;
constexpr int kTitlePixels = 16;
constexpr int kDetailPixels = 14;
} // namespace

ProgressAlertView::ProgressAlertView(QWidget* window)
    : CoverView(window), m_cornerRadius(PanelStyle::kPanelRadius) {
    m_bar = new ProgressBar(ProgressBar::Default, this);
    m_bar->setTrackTintColor(QColor(255, 255, 255, 50));
    // Placed now because the bar's spot depends on the title and the widget's size; setTitle and
    // resizeEvent place it again when those change.
    placeBar();
}

void ProgressAlertView::setTitle(const QString& title) {
    m_title = title;
    // A title with more or fewer lines changes the box height, and so the bar's place at the box
    // bottom.
    placeBar();
    update();
}

void ProgressAlertView::setProgress(double progress) {
    m_bar->setProgress(progress);
}

void ProgressAlertView::setBoxLook(const QColor& background, qreal cornerRadius) {
    m_background = background;
    m_cornerRadius = cornerRadius;
    update();
}

QList<ProgressAlertView::TitleLine> ProgressAlertView::titleLines(qreal width) const {
    // "Downloading\nname": the first line is the heading, what follows names the file.
    const qsizetype cut = m_title.indexOf(QLatin1Char('\n'));
    const QString heading = cut < 0 ? m_title : m_title.left(cut);
    const QString detail = cut < 0 ? QString() : m_title.mid(cut + 1);
    QList<TitleLine> lines;
    // The heading and the detail wrap separately, heading lines first, with 2 and 3 passed as the
    // last wrapLines argument for the two parts.
    for (const QString& line : PanelStyle::wrapLines(heading, headingFont(), width, 2))
        lines.append({line, true});
    for (const QString& line : PanelStyle::wrapLines(detail, detailFont(), width, 3))
        lines.append({line, false});
    return lines;
}

QFont ProgressAlertView::headingFont() {
    return PanelStyle::font(kTitlePixels, true);
}

QFont ProgressAlertView::detailFont() {
    return PanelStyle::font(kDetailPixels, false);
}

qreal ProgressAlertView::lineHeight(const TitleLine& line) {
    // Detail lines get one extra pixel each; boxRect() and paintEvent() use the same height, so
    // the drawn text fills exactly the room reserved for it.
    return QFontMetricsF(line.heading ? headingFont() : detailFont()).lineSpacing() + (line.heading ? 0 : 1);
}

QRectF ProgressAlertView::boxRect() const {
    // Example: a widget 300 wide gives min(284, 264) = 264, which leaves 224 for text inside the
    // padding.
    const qreal w = std::min(kMaxWidth, width() - 2 * kMargin);
    const QList<TitleLine> lines = titleLines(w - 2 * kPadding);
    qreal textHeight = 0;
    for (const TitleLine& line : lines)
        textHeight += lineHeight(line);
    // Top padding, text, a gap only when there is text, the bar, bottom padding and 2 spare
    // pixels; an empty title gives 20 + 8 + 20 + 2 = 50.
    const qreal h = kPadding + textHeight + (lines.isEmpty() ? 0 : kGap) + kBarHeight + kPadding + 2;
    const QPointF c = QRectF(rect()).center();
    // Rounded to whole pixels so the box lines up with the bar's integer geometry.
    return QRectF(std::round(c.x() - w / 2), std::round(c.y() - h / 2), w, h);
}

void ProgressAlertView::placeBar() {
    const QRectF box = boxRect();
    // The bar sits kPadding above the box bottom and spans the box width minus both paddings.
    m_bar->setGeometry(QRectF(box.left() + kPadding, box.bottom() - kPadding - kBarHeight,
                              box.width() - 2 * kPadding, kBarHeight)
                           .toRect());
}

void ProgressAlertView::resizeEvent(QResizeEvent*) {
    placeBar();
}

void ProgressAlertView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dim covers the whole widget, including the area outside the box.
    p.fillRect(rect(), PanelStyle::dim());
    const QRectF box = boxRect();
    // A transparent background skips this fill, so only paintPanel's drawing shows.
    if (m_background.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(box, m_cornerRadius, m_cornerRadius);
        p.fillPath(shape, m_background);
    }
    PanelStyle::paintPanel(p, box, m_cornerRadius);

    // Lines start below the top padding and move down by the same heights that boxRect() added up.
    qreal y = box.top() + kPadding;
    for (const TitleLine& line : titleLines(box.width() - 2 * kPadding)) {
        p.setFont(line.heading ? headingFont() : detailFont());
        p.setPen(line.heading ? PanelStyle::text() : PanelStyle::secondaryText());
        const qreal h = lineHeight(line);
        p.drawText(QRectF(box.left() + kPadding, y, box.width() - 2 * kPadding, h), Qt::AlignCenter,
                   line.text);
        y += h;
    }
}

} // namespace widgets
