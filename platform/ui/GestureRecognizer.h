#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace ui {

// Base of the gesture recognisers: watches one view's input without taking it, and calls
// onAction when its gesture is seen. Each subclass has a call that performs the gesture
// directly (what the input would do).
class GestureRecognizer : public QObject {
    Q_OBJECT
  public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };

    explicit GestureRecognizer(QObject* parent = nullptr) : QObject(parent) {}

    // Watches `view` (a scroll area's viewport when given a scroll area).
    void addToView(QWidget* view);
    QWidget* view() const { return m_view; }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QPoint locationInView() const { return m_location; }
    // The location in another widget's coordinates (a table's: content coordinates).
    QPoint locationInView(const QWidget* other) const;

    std::function<void(GestureRecognizer*)> onAction;

  protected:
    void fire(State state, const QPoint& location);

    QPointer<QWidget> m_view;
    State m_state = State::Possible;
    bool m_enabled = true;
    QPoint m_location;
};

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    explicit TapGestureRecognizer(int numberOfTapsRequired = 1, QObject* parent = nullptr)
        : GestureRecognizer(parent), m_taps(numberOfTapsRequired) {}
    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps; }
    // A tap of `count` taps at `location`; only the required count is recognised.
    void tap(const QPoint& location, int count = -1);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int m_taps = 1;
    QPoint m_pressAt;
    // The release after a double-click ends that double-click: no single tap.
    bool m_endsDoubleClick = false;
};

class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };

    explicit SwipeGestureRecognizer(int direction = Right, QObject* parent = nullptr)
        : GestureRecognizer(parent), m_direction(direction) {}
    int direction() const { return m_direction; }
    void setDirection(int direction) { m_direction = direction; }
    // A swipe from `start` in `direction`; recognised when it is one this recogniser wants.
    void swipe(const QPoint& start, Direction direction);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int m_direction = Right;
    QPoint m_pressAt;
    bool m_pressed = false;
};

class PinchGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    explicit PinchGestureRecognizer(QObject* parent = nullptr) : GestureRecognizer(parent) {}
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    // A pinch step: Began resets the scale to 1, then Changed multiplies it.
    void pinch(double factor, State state, const QPoint& location = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double m_scale = 1.0;
};

class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    explicit PanGestureRecognizer(QObject* parent = nullptr) : GestureRecognizer(parent) {}
    // How far the finger moved since the gesture began or the translation was last set.
    QPoint translation() const { return m_translation; }
    void setTranslation(const QPoint& translation) { m_translation = translation; }
    // A pan step: Began starts from no translation, Changed adds `delta`.
    void pan(const QPoint& delta, State state, const QPoint& location = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPoint m_translation;
    QPoint m_last;
    bool m_pressed = false;
    bool m_moving = false;
};

} // namespace ui
