/*
 * Builds colours from six hex digits or from fractional RGB components.
 */
#include "ui/Color.h"

namespace ui {

QColor Color::fromHex(const QString& hex) {
    QString digits = hex.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() != 6)
        return black();
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return black();
    // The digits are split a byte at a time. For example, 0x336699 gives red 0x33, green 0x66 and
    // blue 0x99.
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

QColor Color::fromRgb(double r, double g, double b, double alpha) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
}

} // namespace ui
