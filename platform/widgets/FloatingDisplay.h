#pragma once
class QObject;
class QWidget;

namespace widgets {

// Marks a widget (an alert, a notice) that floats above the covers of busy
// panels and progress alerts and keeps taking input while they are shown.
// Mark it before giving it a parent, so covers already there see the mark.
class FloatingDisplay {
  public:
    static void mark(QWidget* w);
    static bool isMarked(const QObject* o);
};

} // namespace widgets
