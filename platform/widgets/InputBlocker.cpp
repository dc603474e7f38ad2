/*
 * Swallows user input within an area using an application-wide event filter. eventFilter lets
 * non-input events through, blocks() finds the receiver's nearest widget, and isInsideArea walks
 * that widget's parents to decide. Accepting the event and returning true stops its delivery.
 */
#include "widgets/InputBlocker.h"

#include "ui/Window.h"
#include "widgets/FloatingDisplay.h"

#include <QCoreApplication>

namespace widgets {

InputBlocker::InputBlocker(QWidget* area, QWidget* exempt) : m_area(area), m_exempt(exempt) {
    // Filtering the application sees events for every object, including shortcuts and actions,
    // before they are delivered.
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    // The application object may already be gone when a blocker is destroyed late.
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool InputBlocker::isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool InputBlocker::isInsideArea(const QWidget* w) const {
    // Once the area widget is destroyed, its QPointer is null and nothing is blocked.
    if (!m_area)
        return false;
    // The passcode lock stands above every cover: what belongs to it always takes input.
    if (const auto* window = w ? qobject_cast<const ui::Window*>(w->window()) : nullptr;
        window && window->standsAboveLock(w))
        return false;
    // The first match going up wins: an exempt or floating ancestor lets input through even inside
    // the area. Reaching another top-level window stops the walk, so other windows are never
    // blocked.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p == m_exempt || FloatingDisplay::isMarked(p))
            return false;
        if (p == m_area)
            return true;
        if (p->isWindow())
            return false;
    }
    return false;
}

bool InputBlocker::blocks(QObject* receiver) const {
    // Shortcuts and actions are not widgets: judge them by the widget they belong to.
    for (QObject* o = receiver; o; o = o->parent()) {
        if (o->isWidgetType())
            return isInsideArea(static_cast<QWidget*>(o));
    }
    // A receiver with no widget among its ancestors, such as the application itself, is never
    // blocked.
    return false;
}

bool InputBlocker::eventFilter(QObject* receiver, QEvent* event) {
    if (!isUserInput(event->type()) || !blocks(receiver))
        return false;
    event->accept();
    return true;
}

} // namespace widgets
