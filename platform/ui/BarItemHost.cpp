/*
 * Creates and removes the widgets a bar shows for its items. show makes an owned BarButtonView for
 * each plain item, and reparents a custom view into the bar as borrowed. clear deletes the owned
 * buttons and hands borrowed views back by unparenting them. Both lists hold QPointers, so widgets
 * destroyed elsewhere are skipped.
 */
#include "ui/BarItemHost.h"

#include "ui/BarButtonView.h"

namespace ui {

QList<QWidget*> BarItemHost::show(const QList<BarButtonItem*>& items, const QColor& tint) {
    QList<QWidget*> widgets;
    for (BarButtonItem* item : items) {
        if (item->isSpace()) {
            widgets.append(nullptr);
            continue;
        }
        QWidget* widget = item->customView();
        if (widget) {
            widget->setParent(m_bar);
            item->setWidget(widget);
            m_borrowed.append(widget);
        } else {
            auto* button = new BarButtonView(item, m_bar);
            button->setTint(tint);
            m_owned.append(button);
            widget = button;
        }
        widget->show();
        widgets.append(widget);
    }
    return widgets;
}

QSize BarItemHost::preferredSize(const QWidget* widget) {
    const QSize hint = widget->sizeHint();
    // A fixed-size custom view with an empty hint still gets its real size.
    const QSize size = hint.isValid() && !hint.isEmpty() ? hint : widget->size();
    return size.expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

void BarItemHost::clear() {
    for (const auto& w : m_owned)
        delete w.data();
    for (const auto& w : m_borrowed) {
        // Only views still parented to this bar are released, so a view that has already moved
        // elsewhere keeps its new parent.
        if (w && w->parentWidget() == m_bar) {
            w->hide();
            w->setParent(nullptr);
        }
    }
    m_owned.clear();
    m_borrowed.clear();
}

} // namespace ui
