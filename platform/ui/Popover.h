#pragma once
#include "ui/Overlay.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <memory>

namespace ui {

class BarButtonItem;
class Popover;

class PopoverDelegate {
  public:
    virtual ~PopoverDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(Popover*) { return true; }
    // Only a dismissal by the user (a tap outside) is reported.
    virtual void popoverControllerDidDismissPopover(Popover*) {}
};

// A screen shown in a floating panel next to an anchor.
class Popover : public QObject {
    Q_OBJECT
  public:
    // The content is kept by its owner.
    explicit Popover(ViewController* content, QObject* parent = nullptr);
    // The popover owns the content.
    explicit Popover(std::unique_ptr<ViewController> content, QObject* parent = nullptr);
    ~Popover() override;

    // Where the panel may stand: anywhere, or to the right of its anchor (its arrow points left).
    enum class ArrowDirection { Any, Left };

    ViewController* contentViewController() const { return m_content; }
    PopoverDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopoverDelegate* delegate) { m_delegate = delegate; }
    QSize popoverContentSize() const { return m_size; }
    void setPopoverContentSize(const QSize& size, bool animated = false);

    void presentFromBarButtonItem(BarButtonItem* item, bool animated);
    void presentFromRectInView(const QRect& rect, QWidget* view, bool animated,
                               ArrowDirection arrow = ArrowDirection::Any);
    ArrowDirection arrowDirection() const { return m_arrow; }
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return m_overlay != nullptr; }
    // What a tap outside the panel calls.
    void tapOutside();

  private:
    void present(const QRect& anchor);
    void close();

    QPointer<ViewController> m_content;
    std::unique_ptr<ViewController> m_owned;
    PopoverDelegate* m_delegate = nullptr;
    QSize m_size{320, 480};
    ArrowDirection m_arrow = ArrowDirection::Any;
    QPointer<Overlay> m_overlay;
};

} // namespace ui
