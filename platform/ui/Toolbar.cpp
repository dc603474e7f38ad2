/*
 * Lays out bar button items in a fixed-height row. setItems records the items and wires their
 * signals, rebuild asks the BarItemHost for widgets for the live items, and layoutItems places
 * those widgets left to right, with flexible spaces taking the leftover width. Widgets are matched
 * to items() by index, so a change in the item list goes through rebuild before layout.
 */
#include "ui/Toolbar.h"

#include "ui/BarPainter.h"
#include "ui/Color.h"

#include <QPainter>

namespace ui {

Toolbar::Toolbar(QWidget* parent) : QWidget(parent), m_tint(Color::tint()) {
    setFixedHeight(kHeight);
}

// Items already destroyed read as null through QPointer and are left out.
QList<BarButtonItem*> Toolbar::items() const {
    QList<BarButtonItem*> out;
    for (const auto& item : m_items)
        if (item)
            out.append(item.data());
    return out;
}

void Toolbar::setItems(const QList<BarButtonItem*>& items, bool) {
    for (const auto& item : m_items)
        if (item)
            disconnect(item, nullptr, this, nullptr);
    m_items.clear();
    for (BarButtonItem* item : items) {
        if (!item)
            continue;
        // A bar given loose items keeps them.
        if (!item->parent())
            item->setParent(this);
        m_items.append(item);
        connect(item, &BarButtonItem::changed, this, &Toolbar::layoutItems);
        connect(
            item, &QObject::destroyed, this, [this] { rebuild(); }, Qt::QueuedConnection);
    }
    rebuild();
}

void Toolbar::setTintColor(const QColor& tint) {
    m_tint = tint;
    rebuild();
}

void Toolbar::setBackgroundImage(const Image& image) {
    m_background = image;
    update();
}

void Toolbar::setTranslucent(bool translucent) {
    m_translucent = translucent;
    update();
}

void Toolbar::rebuild() {
    m_host.clear();
    m_widgets = m_host.show(items(), m_tint);
    layoutItems();
    update();
}

void Toolbar::layoutItems() {
    const QList<BarButtonItem*> list = items();
    // Until rebuild has made a list of the same length, matching by index would be wrong, so
    // nothing is placed.
    if (list.size() != m_widgets.size())
        return;
    const int margin = 8;
    int fixed = margin;
    int flexible = 0;
    QList<int> widths;
    for (qsizetype i = 0; i < list.size(); ++i) {
        BarButtonItem* item = list[i];
        int w = 0;
        if (item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
            // A flexible space takes only its share of what is left, no margin of its own.
            ++flexible;
            widths.append(0);
            continue;
        }
        if (item->systemItem() == BarButtonItem::SystemItem::FixedSpace)
            w = item->width();
        else if (QWidget* widget = m_widgets[i])
            w = BarItemHost::preferredSize(widget).width();
        widths.append(w);
        fixed += w + margin;
    }
    // Flexible spaces share what is left, so the last item ends one margin from the right edge.
    const int spare = qMax(0, width() - fixed);
    int x = margin;
    int spaceIndex = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i]->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
            // Each space takes the difference of rounded running totals, so no pixel is lost: a
            // spare of 5 over two spaces gives 2, then 3.
            x += spare * (spaceIndex + 1) / flexible - spare * spaceIndex / flexible;
            ++spaceIndex;
            continue;
        }
        if (QWidget* widget = m_widgets[i]) {
            // Height is capped at 36 and centred, so a widget 30 high sits at y 7.
            const int h = qMin(kHeight - 8, BarItemHost::preferredSize(widget).height());
            widget->setGeometry(x, (kHeight - h) / 2, widths[i], h);
        }
        x += widths[i] + margin;
    }
}

void Toolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BarPainter::background(painter, rect(), m_tint, m_background, BarPainter::Edge::Top,
                           m_translucent ? 215 : 255);
}

void Toolbar::resizeEvent(QResizeEvent*) {
    // The flexible share depends on the width, so every resize places the items again.
    layoutItems();
}

} // namespace ui
