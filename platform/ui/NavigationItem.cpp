/*
 * Holds what a screen shows in the navigation bar. Every setter stores its value and calls notify,
 * which runs onChanged so the bar showing this item rebuilds. Bar items are kept as guarded
 * pointers, so one deleted elsewhere drops out of the returned lists.
 */
#include "ui/NavigationItem.h"

namespace ui {

namespace {
// Skips items already deleted.
QList<BarButtonItem*> live(const QList<QPointer<BarButtonItem>>& items) {
    QList<BarButtonItem*> out;
    for (const auto& item : items)
        if (item)
            out.append(item.data());
    return out;
}
// Drops null entries, so a list of nulls stores as empty.
QList<QPointer<BarButtonItem>> guarded(const QList<BarButtonItem*>& items) {
    QList<QPointer<BarButtonItem>> out;
    for (BarButtonItem* item : items)
        if (item)
            out.append(item);
    return out;
}
} // namespace

// The item owns its title view, so it is deleted here.
NavigationItem::~NavigationItem() {
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString& title) {
    m_title = title;
    notify();
}

void NavigationItem::setShortTitle(const QString& title) {
    m_shortTitle = title;
    notify();
}

void NavigationItem::setBackButtonTitle(const QString& title) {
    m_backButtonTitle = title;
    notify();
}

// Only items with no parent are given the owner as parent; items that already have one keep it.
void NavigationItem::adopt(const QList<BarButtonItem*>& items) {
    for (BarButtonItem* item : items)
        if (item && !item->parent())
            item->setParent(m_owner);
}

// Null clears the left items.
void NavigationItem::setLeftBarButtonItem(BarButtonItem* item, bool animated) {
    setLeftBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{}, animated);
}

QList<BarButtonItem*> NavigationItem::leftBarButtonItems() const {
    return live(m_left);
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items, bool) {
    adopt(items);
    m_left = guarded(items);
    notify();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item, bool animated) {
    setRightBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{}, animated);
}

QList<BarButtonItem*> NavigationItem::rightBarButtonItems() const {
    return live(m_right);
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items, bool) {
    adopt(items);
    m_right = guarded(items);
    notify();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    m_hidesBackButton = hides;
    notify();
}

// Setting the same view again keeps it; a different one deletes the old view first.
void NavigationItem::setTitleView(QWidget* view) {
    if (m_titleView && m_titleView != view)
        delete m_titleView.data();
    m_titleView = view;
    notify();
}

} // namespace ui
