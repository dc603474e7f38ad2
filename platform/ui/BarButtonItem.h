#pragma once
#include "ui/Image.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace ui {

// An item of a navigation bar or toolbar. The bars draw it; `tap()` is what a click
// calls. An item takes ownership of its custom view.
class BarButtonItem : public QObject {
    Q_OBJECT
  public:
    enum class Style { Plain, Bordered, Done };
    enum class SystemItem {
        None,
        Done,
        Cancel,
        Edit,
        Save,
        Add,
        Compose,
        Action,
        Trash,
        Refresh,
        FlexibleSpace,
        FixedSpace
    };

    BarButtonItem(const QString& title, Style style, QObject* parent = nullptr);
    BarButtonItem(const Image& image, Style style, QObject* parent = nullptr);
    BarButtonItem(SystemItem item, QObject* parent = nullptr);
    // Takes ownership of `view`.
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    Style style() const { return m_style; }
    void setStyle(Style style);
    SystemItem systemItem() const { return m_systemItem; }
    bool isSpace() const {
        return m_systemItem == SystemItem::FlexibleSpace || m_systemItem == SystemItem::FixedSpace;
    }
    QWidget* customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int width() const { return m_width; }
    void setWidth(int width);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);
    // The name of the item's action, shown when the pointer rests on it.
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip);
    // Drawn with the arrow shape of a back button (an item that leads back up the stack).
    bool hasBackShape() const { return m_backShape; }
    void setBackShape(bool backShape);

    // The text the item shows (a system item's own title when it has one).
    QString displayTitle() const;
    // The widget drawing the item on its bar right now, if any.
    QWidget* widget() const { return m_widget; }
    void setWidget(QWidget* widget) { m_widget = widget; }

    // Whether the item leaves the screen it stands on (Cancel, Done, Close); Escape taps it
    // on the topmost modal screen. System Cancel and Done items are such items.
    bool closesScreen() const {
        return m_closesScreen || m_systemItem == SystemItem::Cancel || m_systemItem == SystemItem::Done;
    }
    void setClosesScreen(bool closes) { m_closesScreen = closes; }

    // What a click on the item calls; disabled items do nothing.
    void tap();

    std::function<void(BarButtonItem*)> onTap;

  signals:
    void changed();

  private:
    QString m_title;
    Image m_image;
    Style m_style = Style::Plain;
    SystemItem m_systemItem = SystemItem::None;
    QPointer<QWidget> m_customView;
    QPointer<QWidget> m_widget;
    bool m_enabled = true;
    bool m_closesScreen = false;
    int m_tag = 0;
    int m_width = 0;
    QColor m_tintColor;
    QString m_toolTip;
    bool m_backShape = false;
};

} // namespace ui
