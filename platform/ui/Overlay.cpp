/*
 * Implements a full-window overlay that paints an optional black dim, accepts every mouse press
 * and reports presses outside its panel through onOutsideTap. While shown, it owns the keyboard.
 * showEvent remembers the focused widget outside the overlay and moves focus to the initial
 * control, or to the overlay itself. hideEvent hands focus back to that widget. keyPressEvent and
 * focusNextPrevChild accept keys and Tab moves themselves, keeping them inside the overlay's own
 * descendants.
 */
#include "ui/Overlay.h"

#include "ui/Color.h"
#include "ui/ViewController.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

// Qt paints no background before paintEvent, so with a dim alpha of zero the widgets below show
// through untouched.
Overlay::Overlay(int dimAlpha, QWidget* parent) : QWidget(parent), m_dimAlpha(dimAlpha) {
    setAttribute(Qt::WA_NoSystemBackground);
}

// m_owner is a QPointer, so this returns null once the screen is destroyed or when the stored
// object is not a ViewController.
ViewController* Overlay::ownerScreen() const {
    return qobject_cast<ViewController*>(m_owner.data());
}

void Overlay::setOwnerScreen(ViewController* screen) {
    m_owner = screen;
}

QString Overlay::focusRing(const QColor& fill, int paddingV, int paddingH) {
    // A fill with lightness below 100 counts as dark and gets the tint ring; others get the text
    // colour. For example, a dark fill with padding 10 and 16 gives border 2px and padding 9px
    // 15px.
    const QColor ring = fill.lightness() < 100 ? Color::tint() : Color::text();
    return QStringLiteral(" QPushButton:focus { border: 2px solid %1; padding: %2px %3px; }")
        .arg(ring.name())
        .arg(paddingV - 1)
        .arg(paddingH - 1);
}

void Overlay::paintEvent(QPaintEvent*) {
    // A zero or negative alpha skips painting entirely.
    if (m_dimAlpha <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, m_dimAlpha));
}

void Overlay::resizeEvent(QResizeEvent*) {
    if (onResize)
        onResize();
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // geometry() is in the panel's parent's coordinates, so this matches the overlay's own
    // coordinates when the panel is a direct child, as PopupPanel::makeFrame(overlay) makes it.
    if (m_panel && m_panel->geometry().contains(event->position().toPoint()))
        return;
    if (onOutsideTap)
        onOutsideTap();
}

void Overlay::keyPressEvent(QKeyEvent* event) {
    // No key falls through to the screens below.
    event->accept();
    // Any modifier other than the keypad bit (Shift, Ctrl, Alt) leaves the key unhandled. Keypad
    // Enter carries KeypadModifier and still passes.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return;
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // Only a focused, enabled button inside the overlay is clicked, so Return cannot press a
    // button beneath it.
    auto* button = qobject_cast<QAbstractButton*>(window()->focusWidget());
    if (button && isAncestorOf(button) && button->isEnabled())
        button->click();
}

void Overlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* current = window()->focusWidget();
    // A focus already inside the overlay is not recorded, so hiding returns focus outside rather
    // than to one of the overlay's own controls.
    if (current && current != this && !isAncestorOf(current))
        m_previousFocus = current;
    // The initial control is used only while it still exists and sits inside the overlay.
    QWidget* target = m_initialFocus && isAncestorOf(m_initialFocus) ? m_initialFocus.data() : this;
    target->setFocus(Qt::PopupFocusReason);
}

void Overlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The keyboard goes back where it was, when that can still take it.
    if (m_previousFocus && m_previousFocus->isEnabled() && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::PopupFocusReason);
}

bool Overlay::takesTab(QWidget* widget) const {
    // A Tab stop must be a descendant that is visible relative to the overlay, enabled and
    // accepting Tab focus.
    return widget != this && isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

bool Overlay::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the overlay's own controls, never to what is below it.
    QWidget* from = window()->focusWidget();
    // When focus is outside the overlay, the walk starts from the overlay itself.
    if (!from || (from != this && !isAncestorOf(from)))
        from = this;
    for (QWidget* w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // Returning true reports the move as handled even when the chain wraps with no stop found,
        // so focus stays put instead of leaving.
        if (!w || w == from)
            return true;
        if (takesTab(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

} // namespace ui
