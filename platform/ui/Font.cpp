/*
 * Makes fonts in pixel sizes, rounding the size with a 1 px minimum. For example, 12.6 becomes 13
 * and 0.3 becomes 1.
 */
#include "ui/Font.h"

#include <QApplication>

namespace ui {

namespace {
QFont sized(QFont font, double size) {
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}
} // namespace

QFont Font::named(const QString& family, double size) {
    QFont font(family);
    // Families like "Helvetica-Bold" carry their weight in the name.
    if (family.contains(QLatin1String("Bold"), Qt::CaseInsensitive)) {
        // Keeps the text before the first hyphen as the family; a name with no hyphen stays whole
        // and is only made bold.
        font.setFamily(family.section(QLatin1Char('-'), 0, 0));
        font.setBold(true);
    }
    return sized(font, size);
}

QFont Font::system(double size) {
    return sized(QApplication::font(), size);
}

QFont Font::boldSystem(double size) {
    QFont font = system(size);
    font.setBold(true);
    return font;
}

} // namespace ui
