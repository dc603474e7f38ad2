#pragma once
#include <QColor>
#include <QString>

namespace ui {

// Colours of the toolkit. fromHex reads "rrggbb" (a leading '#' is tolerated);
// anything else gives black, so a bad constant is visible rather than fatal.
class Color {
  public:
    static QColor fromHex(const QString& hex);
    static QColor fromRgb(double r, double g, double b, double alpha = 1.0);

    // The application's tint ("5193ce") and the neutral palette the bars and tables use.
    static QColor tint() { return fromHex(QStringLiteral("5193ce")); }
    static QColor clear() { return QColor(0, 0, 0, 0); }
    static QColor white() { return QColor(255, 255, 255); }
    static QColor black() { return QColor(0, 0, 0); }
    static QColor text() { return QColor(0x22, 0x2b, 0x33); }
    static QColor secondaryText() { return QColor(0x7a, 0x86, 0x91); }
    static QColor separator() { return QColor(0xdf, 0xe4, 0xe9); }
    static QColor groupedBackground() { return QColor(0xee, 0xf1, 0xf4); }
    static QColor selection() { return QColor(0xdc, 0xea, 0xf7); }
    static QColor destructive() { return QColor(0xd9, 0x43, 0x3b); }
};

} // namespace ui
