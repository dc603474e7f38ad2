/*
 * Draws a rounded row of equal-width segments, each showing its image if one is set for its index
 * and its title otherwise. A press and release on the same segment becomes a selection. A press
 * records the segment under the pointer in m_pressed, which paints darkened until release, and
 * release calls tapSegment only when it lands on that same segment inside the widget. tapSegment
 * applies the enabled, range and momentary rules and fires onValueChanged. A momentary control
 * clears the selection only after the callback, so handlers still read the tapped index.
 */
#include "ui/SegmentedControl.h"

#include "ui/Color.h"
#include "ui/Font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent)
    : QWidget(parent), m_titles(items), m_tint(Color::tint()) {
    setFont(Font::boldSystem(13));
    setCursor(Qt::PointingHandCursor);
}

void SegmentedControl::setTitleForSegmentAtIndex(const QString& title, int index) {
    // Out-of-range indices are ignored, and titles are never added here, so the segment count
    // stays as built.
    if (index < 0 || index >= m_titles.size())
        return;
    m_titles[index] = title;
    updateGeometry();
    update();
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int index) {
    // Removing first keeps at most one entry per index, so repeated disables never stack and one
    // enable undoes them.
    m_disabled.removeAll(index);
    if (!enabled)
        m_disabled.append(index);
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any index outside the titles, such as -1 or numberOfSegments(), clears the selection to
    // kNoSegment.
    m_selected = index >= 0 && index < m_titles.size() ? index : kNoSegment;
    update();
}

void SegmentedControl::setTintColor(const QColor& tint) {
    m_tint = tint;
    update();
}

void SegmentedControl::tapSegment(int index) {
    if (!isEnabled() || index < 0 || index >= m_titles.size() || m_disabled.contains(index))
        return;
    // Tapping the segment already selected on a non-momentary control does nothing and fires
    // nothing.
    if (!m_momentary && index == m_selected)
        return;
    m_selected = index;
    if (onValueChanged)
        onValueChanged(this);
    // Cleared after the callback so the handler still reads selectedSegmentIndex() as the tapped
    // segment.
    if (m_momentary)
        m_selected = kNoSegment;
    update();
}

void SegmentedControl::setImageForSegmentAtIndex(const Image& image, int index) {
    // Insert replaces any image stored for that index; indices are not checked, and one past the
    // titles is kept but never drawn.
    m_images.insert(index, image);
    update();
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics fm(font());
    // Every segment is as wide as the widest title plus 20 px, and at least 30 px. For example,
    // titles 40 and 60 px wide in three segments give 80 × 3 = 240 by 30.
    int widest = 30;
    for (const QString& t : m_titles)
        widest = qMax(widest, fm.horizontalAdvance(t) + 20);
    return {widest * qMax(1, int(m_titles.size())), 30};
}

int SegmentedControl::segmentAt(int x) const {
    if (m_titles.isEmpty() || width() <= 0)
        return kNoSegment;
    // Maps x proportionally onto segments: 3 segments over 240 px put x = 170 in segment 170·3/240
    // = 2. Clamping sends points left or right of the widget to the end segments.
    return qBound(0, x * int(m_titles.size()) / width(), int(m_titles.size()) - 1);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    m_pressed = segmentAt(event->position().toPoint().x());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    const int index = segmentAt(event->position().toPoint().x());
    const bool same = index == m_pressed;
    m_pressed = kNoSegment;
    update();
    // The release must hit the pressed segment and lie inside the widget, since segmentAt clamps
    // points outside onto the end segments.
    if (same && rect().contains(event->position().toPoint()))
        tapSegment(index);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres, so it draws sharp with
    // antialiasing on.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(r, 5, 5);
    // Clipping to the rounded outline rounds the outer corners of the first and last segment
    // fills.
    painter.setClipPath(outline);
    const int n = qMax(1, int(m_titles.size()));
    for (int i = 0; i < m_titles.size(); ++i) {
        // Segment i spans from i/n to (i+1)/n of the width in floating point, so widths that don't
        // divide evenly leave no gaps.
        const QRectF seg(r.left() + r.width() * i / n, r.top(), r.width() / n, r.height());
        const bool on = i == m_selected || i == m_pressed;
        painter.fillRect(seg, on ? m_tint.darker(135) : m_tint.darker(108));
        if (i > 0) {
            painter.setPen(m_tint.darker(150));
            painter.drawLine(seg.topLeft(), seg.bottomLeft());
        }
        painter.setPen(m_disabled.contains(i) ? QColor(255, 255, 255, 110) : Qt::white);
        if (const auto image = m_images.constFind(i); image != m_images.constEnd() && !image->isNone()) {
            QSizeF size = QSizeF(image->size()).scaled(seg.size() - QSizeF(8, 10), Qt::KeepAspectRatio);
            // Images shrink to fit the segment less 4 px and 5 px each side, but are never drawn
            // larger than their own size.
            if (size.width() > image->size().width())
                size = image->size();
            const QRectF target(seg.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, image->image());
        } else {
            painter.drawText(seg, Qt::AlignCenter, m_titles[i]);
        }
    }
    // Clipping is turned off so the outline's full stroke lies on top of the fills.
    painter.setClipping(false);
    painter.setPen(m_tint.darker(150));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace ui
