#pragma once
#include <QPointer>
#include <QWidget>

namespace widgets {

// The window that window-wide displays (progress alert, toasts) appear in.
// The application names its main window; without one the active window, or
// else the first visible top-level widget, is used.
class DisplayHost {
  public:
    static void setWindow(QWidget* window);
    static QWidget* window();
};

} // namespace widgets
