#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

// Keyboard focus asked for by a screen. A screen usually asks while it is about to appear,
// before its view is in the window (moving a view into the window drops the focus inside
// it); a request for a widget that is not shown yet takes effect when it is shown. The
// latest request wins; resigning drops a request still waiting.
class FirstResponder : public QObject {
    Q_OBJECT
  public:
    static void request(QWidget* widget);
    static void resign(QWidget* widget);
    // The widget has its window's focus (the keyboard, while the window is active).
    static bool is(const QWidget* widget);
    // The widget still waiting to be shown, if any.
    static QWidget* waiting();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static FirstResponder& shared();
    void wait(QWidget* widget);
    void stopWaiting();

    QPointer<QWidget> m_waiting;
};

} // namespace ui
