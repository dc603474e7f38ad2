#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>

class QWidget;

namespace ui {

class ActionSheet;
class BarButtonItem;
class Overlay;

class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet*, int) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet*, int) {}
};

// A list of choices. Indices: the destructive button first, then the others, the cancel
// button last. On iPad it shows as a popover without its cancel button (a tap outside is
// the cancel); elsewhere it rises from the bottom. Dismissal by code reports no click.
// It takes the keyboard, starting on Cancel; Escape is its cancel choice.
// A sheet without a QObject parent deletes itself after it is dismissed.
class ActionSheet : public QObject {
    Q_OBJECT
  public:
    // The look of a sheet that rises from the bottom (a popover has its own).
    enum class Style { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

    ActionSheet(const QString& title, ActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                const QString& destructiveButtonTitle, const QStringList& otherButtonTitles,
                QObject* parent = nullptr);
    ~ActionSheet() override;

    QString title() const { return m_title; }
    ActionSheetDelegate* delegate() const { return m_delegate; }
    void setDelegate(ActionSheetDelegate* delegate) { m_delegate = delegate; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttons.value(index); }
    QStringList buttonTitles() const { return m_buttons; }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    // Shows the button at `index` in the destructive style (any button, the last one included).
    void setDestructiveButtonIndex(int index) { m_destructiveIndex = index; }
    Style actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(Style style) { m_style = style; }

    void showFromBarButtonItem(BarButtonItem* item, bool animated);
    void showFromRectInView(const QRect& rect, QWidget* view, bool animated);
    void showInView(QWidget* view);
    bool isVisible() const { return m_visible; }
    // True when shown as a popover (iPad).
    bool isPopover() const { return m_popover; }

    void clickButtonAtIndex(int index);
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    std::function<void(ActionSheet*, int)> onClick;

    // Sheets on screen (not those a lock holds).
    static QList<ActionSheet*> visibleSheets();

  private:
    template <class> friend class ModalRegistry;

    void present(const QRect& anchor);
    void close(int index);

    QString m_title;
    ActionSheetDelegate* m_delegate = nullptr;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    int m_tag = 0;
    Style m_style = Style::Automatic;
    QPointer<Overlay> m_overlay;
    bool m_visible = false;
    bool m_popover = false;
};

} // namespace ui
