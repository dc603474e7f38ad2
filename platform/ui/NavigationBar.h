#pragma once
#include "ui/BarItemHost.h"
#include "ui/Image.h"
#include "ui/NavigationItem.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace ui {

class BarButtonView;
class Label;

// The bar above a navigation stack: the top screen's title centred, its bar items, and a
// back button titled by the screen below.
class NavigationBar : public QWidget {
    Q_OBJECT
  public:
    enum class Style { Default, Black };
    static constexpr int kHeight = 44;

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& tint);
    const Image& backgroundImage() const { return m_background; }
    void setBackgroundImage(const Image& image);
    Style barStyle() const { return m_style; }
    void setBarStyle(Style style);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    // Shows `item`; an empty backTitle shows no back button. A back title taken from the
    // screen below's title gives way to "Back" where the title would not fit; one that screen
    // set as its back title stays.
    void setItem(NavigationItem* item, const QString& backTitle, bool backTitleGivesWay = true);
    QString titleText() const;
    bool isBackButtonShown() const;
    QString backButtonTitle() const;
    // What a click on the back button calls.
    void tapBackButton();
    std::function<void()> onBack;

    QSize sizeHint() const override { return {320, kHeight}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void rebuild();
    void layoutItems();
    QColor effectiveTint() const;

    QColor m_tint;
    Image m_background;
    Style m_style = Style::Default;
    bool m_translucent = false;
    NavigationItem* m_item = nullptr;
    bool m_backTitleGivesWay = true;
    QPointer<QObject> m_itemOwner;
    QString m_backTitle;
    BarItemHost m_host{this};
    QList<QWidget*> m_left;
    QList<QWidget*> m_right;
    QPointer<BarButtonView> m_back;
    Label* m_title = nullptr;
    QPointer<QWidget> m_titleView;
};

} // namespace ui
