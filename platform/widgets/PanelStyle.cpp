/*
 * Holds the panel look: a pixel-sized font helper, greedy word wrapping with elision, and a
 * rounded panel painted over a soft stepped shadow.
 */
#include "widgets/PanelStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace widgets {

QFont PanelStyle::font(int pixelSize, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QStringList PanelStyle::wrapLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    const QFontMetricsF fm(font);
    QStringList lines;
    // Every newline starts a fresh line. Empty paragraphs add nothing, so blank lines disappear,
    // and empty text gives an empty list.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The line grows while the candidate still fits. A word that does not fit closes the
            // current line and starts the next one.
            if (fm.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A single word wider than the width loses its middle and becomes the new line, which
            // the next word may still try to join.
            line = fm.elidedText(word, Qt::ElideMiddle, width);
        }
        if (!line.isEmpty())
            lines << line;
    }
    // For example, with maxLines 2 and four lines, line one is kept and lines two to four are
    // joined with spaces and elided at the end. A maxLines of zero or less means no limit.
    if (maxLines > 0 && lines.size() > maxLines) {
        const QString rest = QStringList(lines.mid(maxLines - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, maxLines - 1);
        lines << fm.elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

void PanelStyle::paintPanel(QPainter& p, const QRectF& rect, qreal radius, const QColor& fill) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Shadow: a few widening, fading rings below the panel.
    for (int i = 1; i <= 4; ++i) {
        const qreal grow = i * 1.5;
        // Alphas are 13, 10, 7 and 4 for rings 1 to 4. Each ring grows 1.5 px per side and sits 2
        // px lower, so the shadow falls below the panel.
        p.setBrush(QColor(0, 0, 0, 16 - i * 3));
        p.drawRoundedRect(rect.adjusted(-grow, -grow + 2, grow, grow + 2), radius + grow, radius + grow);
    }
    p.setBrush(fill);
    p.setPen(QPen(panelEdge(), 1));
    // The half-pixel inset keeps the 1 px edge line inside rect.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

} // namespace widgets
