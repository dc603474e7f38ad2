/*
 * Shows a view controller's view in a framed panel on an undimmed Overlay added to the key window,
 * placed from an anchor rect in window coordinates. present builds the overlay, moves the content
 * view into the frame and runs an appearing transition. close runs the disappearing transition,
 * detaches the view and schedules the overlay's deletion. Taps outside and Escape go through
 * tapOutside, which lets the delegate veto and reports afterwards.
 */
#include "ui/Popover.h"

#include "ui/Overlay.h"
#include "ui/PopupPanel.h"
#include "ui/Window.h"

#include <QVBoxLayout>

namespace ui {

Popover::Popover(ViewController* content, QObject* parent) : QObject(parent), m_content(content) {}

Popover::Popover(std::unique_ptr<ViewController> content, QObject* parent)
    : QObject(parent), m_content(content.get()), m_owned(std::move(content)) {
    // Clearing the QObject parent leaves m_owned as the only thing that deletes the content.
    if (m_owned)
        m_owned->setParent(nullptr);
}

Popover::~Popover() {
    if (m_content && m_content->isViewLoaded())
        m_content->view()->setParent(nullptr);
    delete m_overlay.data();
}

void Popover::setPopoverContentSize(const QSize& size, bool) {
    m_size = size;
}

void Popover::presentFromBarButtonItem(BarButtonItem* item, bool) {
    present(PopupPanel::anchorInWindow(item, Window::keyWindow()));
}

void Popover::presentFromRectInView(const QRect& rect, QWidget* view, bool, ArrowDirection arrow) {
    m_arrow = arrow;
    present(PopupPanel::anchorInWindow(view, rect, Window::keyWindow()));
}

void Popover::present(const QRect& anchor) {
    Window* window = Window::keyWindow();
    // Nothing happens without a key window or content, or while a panel is already showing.
    if (!window || !m_content || m_overlay)
        return;
    auto* overlay = new Overlay(0);
    QWidget* frame = PopupPanel::makeFrame(overlay);
    auto* layout = new QVBoxLayout(frame);
    // The 6-point margins on each side are why the frame size adds 12 to the content size.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_content->view());
    overlay->setPanel(frame);
    overlay->onOutsideTap = [this] { tapOutside(); };
    overlay->onCancel = [this] { tapOutside(); };
    window->addOverlay(overlay);
    // The anchor is shifted up by the top of the window's content rect to match the overlay's
    // coordinates. A null anchor stays null, which centres the panel.
    const QRect local = anchor.isNull() ? QRect() : anchor.translated(0, -window->contentRect().top());
    const QSize size = m_size + QSize(12, 12);
    // A Left arrow with an anchor places the panel to the anchor's right; every other case uses
    // place.
    frame->setGeometry(m_arrow == ArrowDirection::Left && !local.isNull()
                           ? PopupPanel::placeRightOf(size, local, overlay->rect())
                           : PopupPanel::place(size, local, overlay->rect()));
    frame->show();
    m_content->view()->show();
    m_overlay = overlay;
    m_content->beginAppearanceTransition(true, false);
    m_content->endAppearanceTransition();
}

void Popover::close() {
    if (!m_overlay)
        return;
    if (m_content) {
        m_content->beginAppearanceTransition(false, false);
        m_content->view()->hide();
        m_content->view()->setParent(nullptr);
        m_content->endAppearanceTransition();
    }
    // The overlay may be running the click that closes it.
    if (m_overlay) {
        // Hiding removes it at once and lets its hideEvent return focus; deleteLater defers the
        // actual deletion to the event loop.
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

void Popover::dismissPopoverAnimated(bool) {
    close();
}

void Popover::tapOutside() {
    if (!m_overlay)
        return;
    // A delegate answering false keeps the popover open.
    if (m_delegate && !m_delegate->popoverControllerShouldDismissPopover(this))
        return;
    // dismissPopoverAnimated reaches close directly, so only this path notifies the delegate.
    close();
    if (m_delegate)
        m_delegate->popoverControllerDidDismissPopover(this);
}

} // namespace ui
