/*
 * Keeps one process-wide instance that tracks at most one widget waiting for focus. request
 * focuses a visible widget at once; otherwise it installs this object as an event filter on the
 * widget. The filter focuses the widget on the first Show or EnabledChange that finds it visible
 * and enabled, then removes itself.
 */
#include "ui/FirstResponder.h"

#include <QEvent>

namespace ui {

FirstResponder& FirstResponder::shared() {
    static FirstResponder responder;
    return responder;
}

void FirstResponder::request(QWidget* widget) {
    if (!widget)
        return;
    FirstResponder& self = shared();
    // An earlier pending request is dropped even when this one succeeds at once.
    self.stopWaiting();
    if (widget->isVisible()) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    self.wait(widget);
}

void FirstResponder::resign(QWidget* widget) {
    if (!widget)
        return;
    FirstResponder& self = shared();
    if (self.m_waiting == widget)
        self.stopWaiting();
    widget->clearFocus();
}

bool FirstResponder::is(const QWidget* widget) {
    return widget && widget->isVisible() && widget->window()->focusWidget() == widget;
}

QWidget* FirstResponder::waiting() {
    return shared().m_waiting;
}

void FirstResponder::wait(QWidget* widget) {
    m_waiting = widget;
    widget->installEventFilter(this);
}

void FirstResponder::stopWaiting() {
    if (m_waiting)
        m_waiting->removeEventFilter(this);
    m_waiting = nullptr;
}

bool FirstResponder::eventFilter(QObject* watched, QEvent* event) {
    // Enabled again while shown counts as shown: a covered screen may be disabled first.
    const bool shown = event->type() == QEvent::Show || event->type() == QEvent::EnabledChange;
    if (!shown || watched != m_waiting)
        return false;
    QWidget* widget = m_waiting;
    // If the widget is not yet both visible and enabled, it keeps waiting for a later event.
    if (!widget->isVisible() || !widget->isEnabled())
        return false;
    stopWaiting();
    widget->setFocus(Qt::OtherFocusReason);
    // The event is never consumed, so the widget handles it as usual.
    return false;
}

} // namespace ui
