#pragma once
#include <QRect>
#include <QWidget>

namespace ui {

class BarButtonItem;
class Window;

// Geometry for panels shown from an anchor (popovers, sheets on iPad).
class PopupPanel {
  public:
    // The anchor's rectangle in window coordinates; null when it is not on screen.
    static QRect anchorInWindow(QWidget* anchor, const QRect& rectInAnchor, const Window* window);
    static QRect anchorInWindow(BarButtonItem* item, const Window* window);
    // Where a panel of `size` goes next to `anchor` inside `bounds` (below it when there is
    // room, else above; centred when there is no anchor).
    static QRect place(const QSize& size, const QRect& anchor, const QRect& bounds);
    // Beside the anchor on its right, level with its middle, kept inside `bounds`.
    static QRect placeRightOf(const QSize& size, const QRect& anchor, const QRect& bounds);
    // A white rounded panel with a soft shadow.
    static QWidget* makeFrame(QWidget* parent);
};

} // namespace ui
