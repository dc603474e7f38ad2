#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QVariantAnimation;
class QWidget;
namespace ui {
class Button;
class GestureRecognizer;
class SwipeGestureRecognizer;
class TableView;
} // namespace ui

// The main list's side-swipe panel, owned by the list: five invisible buttons over a
// picture (rename, copy, e-mail, zip, remove) that slide in over a row's right end, and
// the table's right and left swipe recognisers. The list decides which row gets the panel
// and answers the buttons.
class SwipePanel : public QObject {
    Q_OBJECT
  public:
    enum class Action { Rename, Copy, Mail, Zip, Remove };
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 51;

    explicit SwipePanel(ui::TableView* table, QObject* parent = nullptr);

    QWidget* view() const { return m_view; }
    ui::Button* mailButton() const { return m_mail; }
    const QList<ui::SwipeGestureRecognizer*>& recognizers() const { return m_recognizers; }

    // A swipe recognised over the table (1 right, 2 left).
    std::function<void(ui::GestureRecognizer*, int direction)> onSwipe;
    std::function<void(Action)> onAction;

    // Showing, with buttons that answer; while it slides out they no longer do.
    bool isShowing() const;
    // Slides in from beyond the table's right edge, beside the row at `rowRect`.
    void slideInBeside(const QRect& rowRect);
    // Slides out past `rightEdge`, then hides.
    void slideOut(int rightEdge);
    // Hides without the slide.
    void hideAtOnce();

  private:
    void setRect(const QRect& rect, bool animated);
    void setButtonsEnabled(bool enabled);

    QPointer<ui::TableView> m_table;
    QPointer<QWidget> m_view;
    QPointer<ui::Button> m_mail;
    QList<ui::SwipeGestureRecognizer*> m_recognizers;
    QPointer<QVariantAnimation> m_animation;
    QRect m_rect;
    int m_generation = 0;
};
