/*
 * Maps a real range from m_min to m_max onto the integer positions 0 to kSteps of a Qt slider.
 * onValueChanged fires on every move, or, when the slider is not continuous, only once the thumb
 * is let go.
 */
#include "ui/Slider.h"

namespace ui {

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, kSteps);
    setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 6px; background: #d5dce3; border-radius: 3px; }"
                       "QSlider::sub-page:horizontal { background: #5193ce; border-radius: 3px; }"
                       "QSlider::handle:horizontal { background: white; border: 1px solid #a9b3bd; width: "
                       "22px; margin: -9px 0;"
                       " border-radius: 11px; }"));
    // Programmatic changes block signals, so every change seen here is the user's.
    connect(this, &QSlider::valueChanged, this, [this] {
        // When not continuous, moves during a drag are held back, while a click or key step with
        // the thumb up still reports at once.
        if ((m_continuous || !isSliderDown()) && onValueChanged)
            onValueChanged(this);
    });
    connect(this, &QSlider::sliderReleased, this, [this] {
        if (!m_continuous && onValueChanged)
            onValueChanged(this);
    });
}

void Slider::setMinimumValue(double value) {
    m_min = value;
}
void Slider::setMaximumValue(double value) {
    m_max = value;
}

double Slider::floatValue() const {
    // E.g. a range of 10 to 20 at position 2500 gives 10 + 10 · 2500 / 10000 = 12.5.
    return m_min + (m_max - m_min) * value() / double(kSteps);
}

void Slider::setFloatValue(double v, bool) {
    const double span = m_max - m_min;
    // The value is clamped into range first, and a span of zero or less puts the slider at
    // position 0.
    const double t = span > 0 ? (qBound(m_min, v, m_max) - m_min) / span : 0.0;
    // Blocking signals keeps this programmatic move from reaching onValueChanged through
    // valueChanged.
    QSignalBlocker block(this);
    setValue(qRound(t * kSteps));
}

void Slider::slideTo(double v) {
    setFloatValue(v);
    if (onValueChanged)
        onValueChanged(this);
}

} // namespace ui
