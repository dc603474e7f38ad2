/*
 * Paints single-line text itself, so the font can shrink to fit the width and the text is elided
 * with the chosen mode. Multi-line text and pixmaps fall back to QLabel's own painting. The colour
 * is kept in a field for this path and in the palette for QLabel's path.
 */
#include "ui/Label.h"

#include <QPainter>

namespace ui {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(m_textColor);
}

void Label::setTextColor(const QColor& color) {
    m_textColor = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void Label::setTextFont(const QFont& font) {
    setFont(font);
}

void Label::setNumberOfLines(int lines) {
    m_lines = lines;
    // Every count other than one, zero included, turns word wrap on.
    setWordWrap(lines != 1);
}

void Label::setAdjustsFontSizeToFitWidth(bool shrink, int minimumSize) {
    m_shrink = shrink;
    m_minimumSize = minimumSize;
    update();
}

QFont Label::fittedFont() const {
    QFont f = font();
    if (!m_shrink || m_lines != 1 || width() <= 0)
        return f;
    // A point-sized font is converted to pixels at 4/3, so 12 pt gives 16 px. The loop then drops
    // one pixel at a time. It stops at the minimum even if the text still overflows.
    int size = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 4 / 3);
    // Measured unrounded, as the elision that follows measures: a rounded fit can still be cut.
    while (size > m_minimumSize && QFontMetricsF(f).horizontalAdvance(text()) > width()) {
        --size;
        f.setPixelSize(size);
    }
    return f;
}

void Label::paintEvent(QPaintEvent* event) {
    if (m_lines != 1 || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QFont f = fittedFont();
    painter.setFont(f);
    painter.setPen(m_textColor);
    const QString shown = QFontMetrics(f).elidedText(text(), m_elide, contentsRect().width());
    painter.drawText(contentsRect(), int(alignment()), shown);
}

} // namespace ui
