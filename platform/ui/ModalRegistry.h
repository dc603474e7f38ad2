#pragma once
#include "ui/Overlay.h"

#include <QList>
#include <QPointer>

namespace ui {

// What alerts and action sheets share: the list of those on screen, their overlay on the
// window, and the order of a click (delegate, then callback, then close).
template <class Panel> class ModalRegistry {
  public:
    static QList<QPointer<Panel>>& shown() {
        static QList<QPointer<Panel>> list;
        return list;
    }
    static QList<Panel*> live(QList<QPointer<Panel>>& list) {
        list.removeAll(nullptr);
        QList<Panel*> out;
        for (const auto& p : list)
            out.append(p.data());
        return out;
    }

    // The panels the user sees: not those a lock holds hidden.
    static QList<Panel*> onScreen() {
        QList<Panel*> out = live(shown());
        out.removeIf([](const Panel* p) { return !p->m_overlay || p->m_overlay->isHidden(); });
        return out;
    }

    // `panel` is on screen in `overlay`. A window that goes away takes the overlay with it;
    // the panel is then no longer shown.
    static void didShow(Panel* panel, Overlay* overlay, QPointer<Overlay>& slot, bool& visible) {
        slot = overlay;
        visible = true;
        QObject::connect(overlay, &QObject::destroyed, panel, [panel, &visible] {
            if (!visible)
                return;
            visible = false;
            shown().removeAll(panel);
        });
        shown().append(panel);
    }

    // Leaves the list and removes the overlay, which may be running the click that closes it.
    static void didClose(Panel* panel, QPointer<Overlay>& slot) {
        shown().removeAll(panel);
        if (slot) {
            slot->hide();
            slot->deleteLater();
            slot = nullptr;
        }
    }

    // The delegate hears the click first, then the panel's callback; false when either
    // deleted the panel, which then must not be touched.
    template <class TellDelegate> static bool answer(Panel* panel, int index, TellDelegate tellDelegate) {
        QPointer<Panel> guard(panel);
        tellDelegate();
        if (guard && panel->onClick)
            panel->onClick(panel, index);
        return !guard.isNull();
    }
};

} // namespace ui
