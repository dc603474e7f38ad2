#pragma once
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace widgets {

// While it lives, swallows user input (mouse, wheel, keys, shortcuts, touch,
// drops) aimed at `area` or anything inside it. Input aimed at `exempt` (the
// display drawn over the area) or at a floating display still arrives.
class InputBlocker : public QObject {
  public:
    InputBlocker(QWidget* area, QWidget* exempt);
    ~InputBlocker() override;

    bool blocks(QObject* receiver) const;
    static bool isUserInput(QEvent::Type type);

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    bool isInsideArea(const QWidget* w) const;

    QPointer<QWidget> m_area;
    QPointer<QWidget> m_exempt;
};

} // namespace widgets
