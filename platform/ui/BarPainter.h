#pragma once
#include "ui/BarButtonItem.h"

#include <QColor>
#include <QPainter>

namespace ui {

// Drawing shared by the navigation bar, the toolbar and their buttons.
class BarPainter {
  public:
    enum class Edge { Top, Bottom };
    static void background(QPainter& painter, const QRect& rect, const QColor& tint, const Image& image,
                           Edge hairline, int alpha = 255);
    // The glyph of a system item (add, compose, action, trash, refresh) in `rect`.
    static bool systemGlyph(QPainter& painter, const QRectF& rect, BarButtonItem::SystemItem item,
                            const QColor& color);
};

} // namespace ui
