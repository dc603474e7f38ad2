/*
 * Tags a widget with a boolean dynamic property; a null object reads as unmarked.
 */
#include "widgets/FloatingDisplay.h"

#include <QVariant>
#include <QWidget>

namespace widgets {
namespace {
const char* const kFloating = "pagewickFloating";
}

void FloatingDisplay::mark(QWidget* w) {
    w->setProperty(kFloating, true);
}

bool FloatingDisplay::isMarked(const QObject* o) {
    return o && o->property(kFloating).toBool();
}

} // namespace widgets
