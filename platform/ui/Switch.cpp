/*
 * Draws a checkable button as a pill with a round knob, and a localized on or off label on the
 * side the knob leaves free. tap() and Qt's own click handling through nextCheckState both flip
 * the checked state and then call onValueChanged. setOn changes the state without calling
 * onValueChanged.
 */
#include "ui/Switch.h"

#include "foundation/Localized.h"
#include "ui/Color.h"
#include "ui/Font.h"

#include <QPainter>

namespace ui {

Switch::Switch(QWidget* parent) : QAbstractButton(parent), m_onTint(Color::tint()) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed to the 79 × 27 hint; after the 1 px inset the knob is a 25 px circle, as
    // tall as the pill.
    setFixedSize(sizeHint());
}

void Switch::setOn(bool on, bool) {
    setChecked(on);
    update();
}

void Switch::tap() {
    // Disabled switches ignore tap(), matching clicks, which Qt does not deliver to disabled
    // widgets.
    if (!isEnabled())
        return;
    setChecked(!isChecked());
    if (onValueChanged)
        onValueChanged(this);
}

// Overrides Qt's toggle so that a click also reports through onValueChanged.
void Switch::nextCheckState() {
    setChecked(!isChecked());
    if (onValueChanged)
        onValueChanged(this);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(isOn() ? m_onTint.darker(125) : QColor(0xb8, 0xc1, 0xca), 1));
    painter.setBrush(isOn() ? m_onTint : QColor(0xee, 0xf0, 0xf2));
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.setFont(Font::boldSystem(13));
    painter.setPen(isOn() ? Qt::white : QColor(0x80, 0x8b, 0x96));
    const double knob = r.height();
    // The label fills the pill less the knob, e.g. 77 − 25 = 52 px wide, on the side opposite the
    // knob.
    const QRectF text = isOn() ? QRectF(r.left(), r.top(), r.width() - knob, r.height())
                               : QRectF(r.left() + knob, r.top(), r.width() - knob, r.height());
    painter.drawText(
        text, Qt::AlignCenter,
        fnd::Localized::string(isOn() ? QStringLiteral("ui_switch_on") : QStringLiteral("ui_switch_off")));
    const QRectF k =
        isOn() ? QRectF(r.right() - knob, r.top(), knob, knob) : QRectF(r.left(), r.top(), knob, knob);
    painter.setPen(QPen(QColor(0xa9, 0xb3, 0xbd), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(k.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace ui
