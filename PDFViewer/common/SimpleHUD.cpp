/*
 * Keeps at most one blocking overlay, held by a guarded static pointer that show() fills and
 * dismiss() clears. The overlay covers the key window and follows its size, or is a frameless top
 * window when there is none. It takes mouse presses itself.
 */
#include "common/SimpleHUD.h"

#include "foundation/RunLoop.h"
#include "ui/Window.h"

#include <QEvent>
#include <QMouseEvent>

namespace {
QPointer<SimpleHUD>& instance() {
    static QPointer<SimpleHUD> hud;
    return hud;
}
} // namespace

SimpleHUD::SimpleHUD(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this); // follows the window's size (rotation)
    } else {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    }
}

SimpleHUD* SimpleHUD::current() {
    return instance();
}

void SimpleHUD::show() {
    // A second show() while one overlay is up does nothing.
    if (instance())
        return;
    auto* hud = new SimpleHUD(ui::Window::keyWindow());
    instance() = hud;
    hud->QWidget::show();
    hud->raise();
    // The delayed start is tied to the overlay, so dismiss() cancels it if it has not yet run.
    fnd::RunLoop::after(hud, 0.2, [hud] {
        ++hud->m_starts;
        hud->start();
    });
}

void SimpleHUD::dismiss() {
    SimpleHUD* hud = instance();
    if (!hud)
        return;
    fnd::RunLoop::cancel(hud);
    hud->hide();
    instance() = nullptr;
    // The pointer is cleared before deletion is scheduled, so current() returns null at once and a
    // new show() can begin right away.
    hud->deleteLater();
}

bool SimpleHUD::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SimpleHUD::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from propagating to the window beneath.
    event->accept();
}
