#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

namespace ui {

class ViewController;

// A layer over the whole window (alerts, sheets, popovers): dims what is below when
// asked to and swallows every click; a click outside `panel` calls onOutsideTap. While it
// shows it takes the keyboard: Tab goes round its own controls, Return presses the focused
// button, Escape is its cancel choice, and the keyboard goes back where it was afterwards.
class Overlay : public QWidget {
    Q_OBJECT
  public:
    explicit Overlay(int dimAlpha, QWidget* parent = nullptr);

    void setPanel(QWidget* panel) { m_panel = panel; }
    std::function<void()> onOutsideTap;
    // Places the panel again when the window changes size (rotation).
    std::function<void()> onResize;
    // The overlay's cancel choice (Escape; Window::cancelOverlays). Never a destructive one.
    std::function<void()> onCancel;

    // The screen that raised it; under a lock only the lock's own overlays show.
    ViewController* ownerScreen() const;
    void setOwnerScreen(ViewController* screen);
    // The control that has the keyboard when the overlay shows; none: the overlay itself.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }

    // A style-sheet rule that rings the button with the keyboard in a colour that stands out
    // from its `fill`; the padding shrinks by the ring's extra pixel so the title stays put.
    static QString focusRing(const QColor& fill, int paddingV, int paddingH);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    bool takesTab(QWidget* widget) const;

    int m_dimAlpha = 0;
    QWidget* m_panel = nullptr;
    QPointer<QObject> m_owner;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_previousFocus;
};

} // namespace ui
