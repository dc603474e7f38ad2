#include "ui/Overlay.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

Overlay::Overlay(int dimAlpha, QWidget* parent) : QWidget(parent), m_dimAlpha(dimAlpha) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void Overlay::paintEvent(QPaintEvent*) {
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
    if (m_panel && m_panel->geometry().contains(event->position().toPoint()))
        return;
    if (onOutsideTap)
        onOutsideTap();
}

} // namespace ui
