#pragma once
#include <QWidget>

namespace ui {

// The thin strip above the screens: time, battery and the network-activity indicator.
class StatusBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 20;

    explicit StatusBar(QWidget* parent = nullptr);

    bool isNetworkActivityIndicatorVisible() const { return m_activity; }
    void setNetworkActivityIndicatorVisible(bool visible);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    bool m_activity = false;
};

} // namespace ui
