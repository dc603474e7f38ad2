#pragma once
#include "ui/BarButtonItem.h"

#include <QAbstractButton>
#include <QPointer>

namespace ui {

// Draws one bar button item on a tinted bar; a click taps the item. Also draws the
// navigation bar's back button (no item, arrow-shaped).
class BarButtonView : public QAbstractButton {
    Q_OBJECT
  public:
    BarButtonView(BarButtonItem* item, QWidget* parent = nullptr);
    // A back button titled `title`.
    BarButtonView(const QString& title, QWidget* parent = nullptr);

    BarButtonItem* item() const { return m_item; }
    void setTint(const QColor& tint) {
        m_tint = tint;
        update();
    }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void refresh();
    bool isBackShaped() const;

    QPointer<BarButtonItem> m_item;
    bool m_back = false;
    QColor m_tint;
};

} // namespace ui
