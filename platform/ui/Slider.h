#pragma once
#include <QSlider>
#include <functional>

namespace ui {

// A horizontal slider with a real-valued range.
class Slider : public QSlider {
    Q_OBJECT
  public:
    explicit Slider(QWidget* parent = nullptr);

    double minimumValue() const { return m_min; }
    void setMinimumValue(double value);
    double maximumValue() const { return m_max; }
    void setMaximumValue(double value);
    double floatValue() const;
    void setFloatValue(double value, bool animated = false);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // What dragging the thumb to `value` calls.
    void slideTo(double value);
    std::function<void(Slider*)> onValueChanged;

  private:
    static constexpr int kSteps = 10000;
    double m_min = 0.0;
    double m_max = 1.0;
    bool m_continuous = true;
};

} // namespace ui
