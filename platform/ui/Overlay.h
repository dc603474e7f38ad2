#pragma once
#include <QWidget>
#include <functional>

namespace ui {

// A layer over the whole window (alerts, sheets, popovers): dims what is below when
// asked to and swallows every click; a click outside `panel` calls onOutsideTap.
class Overlay : public QWidget {
    Q_OBJECT
  public:
    explicit Overlay(int dimAlpha, QWidget* parent = nullptr);

    void setPanel(QWidget* panel) { m_panel = panel; }
    std::function<void()> onOutsideTap;
    // Places the panel again when the window changes size (rotation).
    std::function<void()> onResize;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_dimAlpha = 0;
    QWidget* m_panel = nullptr;
};

} // namespace ui
