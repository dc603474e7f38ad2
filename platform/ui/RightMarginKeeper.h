#pragma once
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>

namespace ui {

// Keeps a view's right end `margin` points inside its parent as the parent changes width:
// the view grows up to `widest` and shrinks down to `narrowest`. Lives as long as the view.
class RightMarginKeeper : public QObject {
  public:
    RightMarginKeeper(QWidget* view, int margin, int widest, int narrowest = 0)
        : QObject(view), m_view(view), m_margin(margin), m_widest(widest), m_narrowest(narrowest) {
        view->parentWidget()->installEventFilter(this);
        fit(view->parentWidget()->width());
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            fit(static_cast<QWidget*>(watched)->width());
        return false;
    }

  private:
    void fit(int parentWidth) {
        // A parent not laid out yet leaves the view at its widest.
        const int room = parentWidth > 0 ? parentWidth - m_view->x() - m_margin : m_widest;
        m_view->resize(std::max(m_narrowest, std::min(m_widest, room)), m_view->height());
    }

    QWidget* m_view;
    int m_margin;
    int m_widest;
    int m_narrowest;
};

} // namespace ui
