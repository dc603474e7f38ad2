#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace widgets {

// The common look of the shared displays: rounded translucent dark panels
// with white text, bars in the application's tint.
class PanelStyle {
  public:
    static QColor tint() { return QColor(0x51, 0x93, 0xce); }
    static QColor panelFill() { return QColor(24, 26, 31, 222); }
    static QColor panelEdge() { return QColor(255, 255, 255, 28); }
    static QColor text() { return QColor(Qt::white); }
    static QColor secondaryText() { return QColor(255, 255, 255, 200); }
    static QColor dim() { return QColor(0, 0, 0, 90); }
    static constexpr qreal kPanelRadius = 14;

    // Pixel-sized font (frames are in points = pixels).
    static QFont font(int pixelSize, bool bold = false);
    // Breaks a title into lines no wider than `width`: at line breaks of the text,
    // then between words. A word too long for a line loses its middle (names keep
    // their extension); past `maxLines` the last line ends in an ellipsis.
    static QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines);
    // A panel with a soft shadow and a hairline edge.
    static void paintPanel(QPainter& p, const QRectF& rect, qreal radius = kPanelRadius,
                           const QColor& fill = panelFill());
};

} // namespace widgets
