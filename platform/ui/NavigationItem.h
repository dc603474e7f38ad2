#pragma once
#include "ui/BarButtonItem.h"

#include <QList>
#include <QPointer>
#include <functional>

namespace ui {

// What a screen shows in the navigation bar while it is on top. Items without a
// QObject parent are adopted by the owning screen.
class NavigationItem {
  public:
    explicit NavigationItem(QObject* owner) : m_owner(owner) {}
    ~NavigationItem();
    QObject* owner() const { return m_owner; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // What the bar shows instead when the title has no room even at its smallest size.
    QString shortTitle() const { return m_shortTitle; }
    void setShortTitle(const QString& title);
    // Title of the back button the next screen shows; empty means this screen's title.
    QString backButtonTitle() const { return m_backButtonTitle; }
    void setBackButtonTitle(const QString& title);

    BarButtonItem* leftBarButtonItem() const { return m_left.isEmpty() ? nullptr : m_left.first().data(); }
    void setLeftBarButtonItem(BarButtonItem* item, bool animated = false);
    QList<BarButtonItem*> leftBarButtonItems() const;
    void setLeftBarButtonItems(const QList<BarButtonItem*>& items, bool animated = false);
    BarButtonItem* rightBarButtonItem() const { return m_right.isEmpty() ? nullptr : m_right.first().data(); }
    void setRightBarButtonItem(BarButtonItem* item, bool animated = false);
    QList<BarButtonItem*> rightBarButtonItems() const;
    void setRightBarButtonItems(const QList<BarButtonItem*>& items, bool animated = false);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);

    // A widget in place of the title text; the item takes ownership.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    // Set by the navigation bar that shows this item.
    std::function<void()> onChanged;

  private:
    void adopt(const QList<BarButtonItem*>& items);
    void notify() {
        if (onChanged)
            onChanged();
    }

    QObject* m_owner = nullptr;
    QString m_title;
    QString m_shortTitle;
    QString m_backButtonTitle;
    QList<QPointer<BarButtonItem>> m_left;
    QList<QPointer<BarButtonItem>> m_right;
    bool m_hidesBackButton = false;
    QPointer<QWidget> m_titleView;
};

} // namespace ui
