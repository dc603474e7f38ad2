/*
 * Recognisers built on Qt event filters: each one watches one widget and turns mouse, wheel or
 * native gesture events into calls to its own tap, swipe, pinch or pan. Those calls update the
 * recogniser's data and go through fire. fire records the state and location, calls onAction, and
 * resets to Possible after an ending state. Taps and swipes never consume events. Pinch and pan
 * consume the events they act on, so the view does not handle them too.
 */
#include "ui/GestureRecognizer.h"

#include "ui/TableView.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace ui {

namespace {
// The farthest a press may travel, in Manhattan distance, and still count as a tap.
constexpr int kTapSlop = 8;
// The least travel along the main axis that counts as a swipe.
constexpr int kSwipeDistance = 40;
} // namespace

// A second call detaches from the previous view first. Scroll areas get mouse events on their
// viewport, so the viewport is watched. A recogniser with no parent becomes the view's child and
// is deleted with it.
void GestureRecognizer::addToView(QWidget* view) {
    if (m_view)
        m_view->removeEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        view = area->viewport();
    m_view = view;
    if (view)
        view->installEventFilter(this);
    if (!parent())
        setParent(view);
}

// Maps through global coordinates. For a table scrolled by a contentOffset of (0, 200), a point 10
// px below its viewport's top gives y = 210.
QPoint GestureRecognizer::locationInView(const QWidget* other) const {
    if (!m_view || !other)
        return m_location;
    // A table answers in content coordinates, the ones its row lookups take.
    if (const auto* table = qobject_cast<const TableView*>(other)) {
        const QPoint inViewport = table->viewport()->mapFromGlobal(m_view->mapToGlobal(m_location));
        return inViewport + table->contentOffset();
    }
    return other->mapFromGlobal(m_view->mapToGlobal(m_location));
}

void GestureRecognizer::fire(State state, const QPoint& location) {
    // A disabled recogniser changes neither its state nor its location.
    if (!m_enabled)
        return;
    m_state = state;
    m_location = location;
    if (onAction)
        onAction(this);
    // Resetting after an ending state readies the next gesture, so state() reports Ended only
    // inside onAction.
    if (state == State::Ended || state == State::Cancelled || state == State::Failed)
        m_state = State::Possible;
}

void TapGestureRecognizer::tap(const QPoint& location, int count) {
    // The default count is the required number, so tap(location) always fires.
    if (count < 0)
        count = m_taps;
    if (count == m_taps)
        fire(State::Ended, location);
}

bool TapGestureRecognizer::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_endsDoubleClick = false;
        break;
    case QEvent::MouseButtonRelease: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Qt sends press, release, double-click, release. The flag stops that last release from
        // firing a second single tap.
        if (m_taps == 1 && !m_endsDoubleClick && (at - m_pressAt).manhattanLength() <= kTapSlop)
            tap(at, 1);
        m_endsDoubleClick = false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_endsDoubleClick = true;
        if (m_taps == 2)
            tap(static_cast<QMouseEvent*>(event)->position().toPoint(), 2);
        break;
    default:
        break;
    }
    return false;
}

void SwipeGestureRecognizer::swipe(const QPoint& start, Direction direction) {
    // direction is a bit mask, so one recogniser can accept several directions, for example Left |
    // Right = 3.
    if (m_direction & direction)
        fire(State::Ended, start);
}

bool SwipeGestureRecognizer::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_pressed = true;
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
        m_pressed = false;
        const QPoint d = static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressAt;
        // A swipe needs at least 40 px on one axis and more than twice the other axis. dx = 50, dy
        // = 20 is a right swipe; dx = 50, dy = 30 is neither.
        if (qAbs(d.x()) >= kSwipeDistance && qAbs(d.x()) > 2 * qAbs(d.y()))
            swipe(m_pressAt, d.x() > 0 ? Right : Left);
        else if (qAbs(d.y()) >= kSwipeDistance && qAbs(d.y()) > 2 * qAbs(d.x()))
            swipe(m_pressAt, d.y() > 0 ? Down : Up);
    }
    return false;
}

void PinchGestureRecognizer::pinch(double factor, State state, const QPoint& location) {
    if (state == State::Began)
        m_scale = 1.0;
    // Scale multiplies over the gesture; Ended multiplies by 1 and so keeps it.
    m_scale *= factor;
    fire(state, location);
}

bool PinchGestureRecognizer::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* ge = static_cast<QNativeGestureEvent*>(event);
        const QPoint at = ge->position().toPoint();
        switch (ge->gestureType()) {
        case Qt::BeginNativeGesture:
            pinch(1.0, State::Began, at);
            return true;
        case Qt::ZoomNativeGesture:
            // Adding 1 to the zoom event's value gives the step factor.
            pinch(1.0 + ge->value(), State::Changed, at);
            return true;
        case Qt::EndNativeGesture:
            pinch(1.0, State::Ended, at);
            return true;
        default:
            break;
        }
    }
    // Ctrl + wheel stands in for a pinch with a mouse.
    if (event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        if (we->modifiers() & Qt::ControlModifier) {
            const QPoint at = we->position().toPoint();
            // Each wheel notch is a whole pinch: a reset, one 10% step, then Ended. Afterwards
            // scale() is 1.1 or about 0.909.
            pinch(1.0, State::Began, at);
            pinch(we->angleDelta().y() > 0 ? 1.1 : 1.0 / 1.1, State::Changed, at);
            pinch(1.0, State::Ended, at);
            return true;
        }
    }
    return false;
}

void PanGestureRecognizer::pan(const QPoint& delta, State state, const QPoint& location) {
    // The translation is zeroed on Began, then each delta is added, so it holds the total movement
    // in global pixels.
    if (state == State::Began)
        m_translation = {};
    m_translation += delta;
    fire(state, location);
}

bool PanGestureRecognizer::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        m_moving = false;
        // Deltas come from global positions, while the reported location stays in view
        // coordinates.
        m_last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        break;
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint now = me->globalPosition().toPoint();
        const QPoint delta = now - m_last;
        // A small wobble is still a tap.
        if (!m_moving && delta.manhattanLength() < 6)
            break;
        // m_last advances only once moving starts. Small wobbles add up from the press point until
        // they reach 6 px, and that whole movement becomes the Began delta.
        m_last = now;
        pan(delta, m_moving ? State::Changed : State::Began, me->position().toPoint());
        m_moving = true;
        // Once panning, moves are consumed so the view does not also act on the drag.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Ended follows only a real pan; a press with no movement ends without a call.
        if (m_moving)
            pan({}, State::Ended, static_cast<QMouseEvent*>(event)->position().toPoint());
        m_pressed = m_moving = false;
        break;
    default:
        break;
    }
    return false;
}

} // namespace ui
