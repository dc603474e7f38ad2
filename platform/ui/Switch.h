#pragma once
#include <QAbstractButton>
#include <functional>

namespace ui {

// An on/off switch. A tap flips it and reports the change.
class Switch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor& color) {
        m_onTint = color;
        update();
    }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // What a tap calls.
    void tap();
    std::function<void(Switch*)> onValueChanged;

    QSize sizeHint() const override { return {79, 27}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override;

  private:
    QColor m_onTint;
    int m_tag = 0;
};

} // namespace ui
