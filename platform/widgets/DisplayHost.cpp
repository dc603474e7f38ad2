/*
 * Resolves the host window in order: the stored window, then the active window, then the first
 * visible plain window or dialog.
 */
#include "widgets/DisplayHost.h"

#include <QApplication>

namespace widgets {
namespace {
QPointer<QWidget>& chosen() {
    static QPointer<QWidget> w;
    return w;
}
} // namespace

void DisplayHost::setWindow(QWidget* window) {
    // The widget's top-level window is stored, so naming any child selects its window.
    chosen() = window ? window->window() : nullptr;
}

QWidget* DisplayHost::window() {
    if (chosen())
        return chosen();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return w;
    }
    return nullptr;
}

} // namespace widgets
