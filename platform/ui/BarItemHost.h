#pragma once
#include "ui/BarButtonItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

// The widgets a bar shows for its items: a drawn button per item, or the item's own
// custom view, which is handed back (not deleted) when the bar lets go of it.
class BarItemHost {
  public:
    explicit BarItemHost(QWidget* bar) : m_bar(bar) {}
    ~BarItemHost() { clear(); }
    BarItemHost(const BarItemHost&) = delete;
    BarItemHost& operator=(const BarItemHost&) = delete;

    // Widgets for `items`, in order; spaces give nullptr.
    QList<QWidget*> show(const QList<BarButtonItem*>& items, const QColor& tint);
    void clear();

    // The size a bar gives an item's widget: its size hint within its own limits (a custom
    // view of fixed size keeps that size whatever its hint says).
    static QSize preferredSize(const QWidget* widget);

  private:
    QWidget* m_bar;
    QList<QPointer<QWidget>> m_owned;
    QList<QPointer<QWidget>> m_borrowed;
};

} // namespace ui
