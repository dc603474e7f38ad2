/*
 * Paints a fixed-height dark strip with the current clock time centred, a battery at the right
 * and, while the activity flag is set, a twelve-spoke spinner at the left. The time is read on
 * each paint, and nothing here schedules repaints.
 */
#include "ui/StatusBar.h"

#include "foundation/Clock.h"
#include "ui/Font.h"

#include <QPainter>
#include <QtMath>

namespace ui {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
}

void StatusBar::setNetworkActivityIndicatorVisible(bool visible) {
    m_activity = visible;
    update();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x17, 0x1a, 0x1e));
    painter.setPen(Qt::white);
    painter.setFont(Font::boldSystem(12));
    painter.drawText(rect(), Qt::AlignCenter, fnd::Clock::now().toString(QStringLiteral("HH:mm")));

    // Battery on the right.
    const QRectF battery(width() - 34, 6, 22, 9);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(battery, 2, 2);
    // The battery's terminal sits 1 px past the outline and is centred on the body: 8.5 to 12.5
    // against 6 to 15.
    painter.fillRect(QRectF(battery.right() + 1, 8.5, 2, 4), QColor(255, 255, 255, 220));
    // The fill is inset 2 px and stops 5 px short of the right, so the bar shows as less than full
    // inside the outline.
    painter.fillRect(battery.adjusted(2, 2, -5, -2), Qt::white);

    if (!m_activity)
        return;
    // A spinner of twelve spokes, the way busy network traffic has always been shown.
    const QPointF centre(14, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        const double angle = qDegreesToRadians(i * 30.0);
        const QPointF dir(qCos(angle), qSin(angle));
        // Spokes come every 30°, with alpha rising by 16 from 60 to 236, so opacity grows around
        // the circle; each runs from radius 3 to 6.5.
        painter.setPen(QPen(QColor(255, 255, 255, 60 + i * 16), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + dir * 3.0, centre + dir * 6.5);
    }
}

} // namespace ui
