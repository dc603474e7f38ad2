#pragma once
#include <QWidget>
#include <functional>

namespace ui {

// A screen's own view that tells its screen when its size changes, so the screen can
// lay out its parts by frame.
class ResizingView : public QWidget {
  public:
    using QWidget::QWidget;
    std::function<void()> onResize;

  protected:
    void resizeEvent(QResizeEvent*) override {
        if (onResize)
            onResize();
    }
};

} // namespace ui
