/*
 * Declares a fixed-height bar that holds its items as guarded pointers, plus the widgets a
 * BarItemHost makes for them, matched by index.
 */
#pragma once
#include "ui/BarItemHost.h"
#include "ui/Image.h"

#include <QPointer>
#include <QWidget>

namespace ui {

// A bottom bar of items; flexible spaces share the width left over.
class Toolbar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 44;

    explicit Toolbar(QWidget* parent = nullptr);

    QList<BarButtonItem*> items() const;
    void setItems(const QList<BarButtonItem*>& items, bool animated = false);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& tint);
    void setBackgroundImage(const Image& image);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    QSize sizeHint() const override { return {320, kHeight}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void rebuild();
    void layoutItems();

    // Guarded, so a destroyed item reads null and items() skips it.
    QList<QPointer<BarButtonItem>> m_items;
    // Made by m_host in rebuild, in the same order as items().
    QList<QWidget*> m_widgets;
    BarItemHost m_host{this};
    QColor m_tint;
    Image m_background;
    bool m_translucent = false;
};

} // namespace ui
