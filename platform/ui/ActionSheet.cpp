/*
 * Builds a modal list of buttons as an Overlay in the key window: on a pad, a popover frame placed
 * next to an anchor, and elsewhere a full-width panel at the bottom. Clicks go through
 * clickButtonAtIndex, which lets the ModalRegistry report the choice to the delegate; close then
 * unregisters the sheet, reports the dismissal and deletes a sheet that has no parent. The
 * delegate sees button indices in the order set up by the constructor and addButtonWithTitle.
 */
#include "ui/ActionSheet.h"

#include "foundation/Device.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/ModalRegistry.h"
#include "ui/Overlay.h"
#include "ui/PopupPanel.h"
#include "ui/Window.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {
using Registry = ModalRegistry<ActionSheet>;
} // namespace

ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                         const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                         const QStringList& otherButtonTitles, QObject* parent)
    : QObject(parent), m_title(title), m_delegate(delegate) {
    // For example destructive "Delete", others "Copy" and "Move", and cancel "Cancel" give indices
    // 0 to 3 in that order; an empty title leaves its index at its initial value.
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = 0;
        m_buttons.append(destructiveButtonTitle);
    }
    m_buttons.append(otherButtonTitles);
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = int(m_buttons.size());
        m_buttons.append(cancelButtonTitle);
    }
}

ActionSheet::~ActionSheet() {
    // m_overlay is a QPointer, so an overlay that is already gone is not deleted twice.
    delete m_overlay.data();
}

int ActionSheet::addButtonWithTitle(const QString& title) {
    m_buttons.append(title);
    // Returns the index of the new button, one past the last existing one.
    return int(m_buttons.size()) - 1;
}

// The animated flags of the show calls are ignored.
void ActionSheet::showFromBarButtonItem(BarButtonItem* item, bool) {
    present(PopupPanel::anchorInWindow(item, Window::keyWindow()));
}

void ActionSheet::showFromRectInView(const QRect& rect, QWidget* view, bool) {
    present(PopupPanel::anchorInWindow(view, rect, Window::keyWindow()));
}

// A null anchor; PopupPanel::place gets a null rect for it.
void ActionSheet::showInView(QWidget*) {
    present({});
}

void ActionSheet::present(const QRect& anchor) {
    Window* window = Window::keyWindow();
    // Showing a sheet that is already visible, or showing it with no key window, does nothing.
    if (m_visible || !window)
        return;
    m_popover = fnd::Device::isPad();
    auto* overlay = new Overlay(m_popover ? 0 : 100);
    QWidget* panel = m_popover ? PopupPanel::makeFrame(overlay) : new QWidget(overlay);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);
    if (!m_title.isEmpty()) {
        auto* title = new Label(m_title, panel);
        title->setFont(Font::system(13));
        title->setTextColor(m_popover ? Color::secondaryText() : Color::white());
        title->setAlignment(Qt::AlignCenter);
        title->setNumberOfLines(0);
        layout->addWidget(title);
    }
    const QString style =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px; "
                       "padding: 9px 14px;"
                       " font-size: 16px; font-weight: bold; } QPushButton:pressed { background: %3; }");
    for (int i = 0; i < m_buttons.size(); ++i) {
        // A popover has no Cancel button; an outside tap and onCancel stand in for it.
        if (m_popover && i == m_cancelIndex)
            continue;
        auto* button = new QPushButton(m_buttons[i], panel);
        // The keyboard starts on Cancel, never on a destructive choice.
        if (i == m_cancelIndex && i != m_destructiveIndex)
            overlay->setInitialFocus(button);
        QColor fill = Color::white();
        QColor ink = Color::text();
        if (i == m_destructiveIndex) {
            fill = Color::destructive();
            ink = Color::white();
        } else if (i == m_cancelIndex) {
            fill = QColor(0x3c, 0x44, 0x4d);
            ink = Color::white();
        }
        // The pressed look and the border use the fill darkened to 125.
        button->setStyleSheet(style.arg(fill.name(), ink.name(), fill.darker(125).name()) +
                              Overlay::focusRing(fill, 9, 14));
        button->setCursor(Qt::PointingHandCursor);
        // Each button reports its own index, captured by value.
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        layout->addWidget(button);
    }
    overlay->setPanel(panel);
    // A tap outside a popover sheet is its cancel; the bottom sheet needs an explicit choice.
    if (m_popover)
        overlay->onOutsideTap = [this] { clickButtonAtIndex(m_cancelIndex); };
    // Cancel acts as the Cancel button when there is one that is not also the destructive button;
    // otherwise the sheet closes with −1 and no click is reported.
    overlay->onCancel = [this] {
        if (m_cancelIndex >= 0 && m_cancelIndex != m_destructiveIndex)
            clickButtonAtIndex(m_cancelIndex);
        else
            close(-1);
    };
    window->addOverlay(overlay);
    const QRect bounds = overlay->rect();
    if (m_popover) {
        panel->setFixedWidth(300);
        panel->adjustSize();
        // Moves the window-space anchor into the overlay's space by removing the top offset of the
        // window's content rect.
        const QRect local = anchor.isNull() ? QRect() : anchor.translated(0, -window->contentRect().top());
        panel->setGeometry(PopupPanel::place(panel->size(), local, bounds));
    } else {
        panel->setFixedWidth(bounds.width());
        const char* background = m_style == Style::BlackTranslucent ? "rgba(0,0,0,190)"
                                 : m_style == Style::BlackOpaque    ? "rgb(0,0,0)"
                                                                    : "rgba(40,46,54,235)";
        // Only the panel itself: its title and buttons keep their own backgrounds.
        panel->setObjectName(QStringLiteral("sheetPanel"));
        panel->setStyleSheet(
            QStringLiteral("#sheetPanel { background: %1; }").arg(QLatin1String(background)));
        panel->setAttribute(Qt::WA_StyledBackground);
        // Keeps the bottom panel full width and on the overlay's bottom edge whenever the overlay
        // is resized; it runs once now to place it.
        overlay->onResize = [overlay, panel] {
            panel->setFixedWidth(overlay->width());
            panel->adjustSize();
            panel->move(0, overlay->height() - panel->height());
        };
        overlay->onResize();
    }
    panel->show();
    Registry::didShow(this, overlay, m_overlay, m_visible);
}

void ActionSheet::close(int index) {
    // m_visible is cleared before the delegate is told, so a close or a click from inside the
    // callback does nothing.
    if (!m_visible)
        return;
    m_visible = false;
    Registry::didClose(this, m_overlay);
    if (m_delegate)
        m_delegate->actionSheetDidDismissWithButtonIndex(this, index);
    if (!parent())
        deleteLater();
}

void ActionSheet::clickButtonAtIndex(int index) {
    // An index past the last button is ignored. For any other index, close runs only when
    // Registry::answer returns true after the click has been reported.
    if (!m_visible || index >= m_buttons.size())
        return;
    // A negative index (a tap outside without a cancel button) only closes.
    const bool alive = index < 0 || Registry::answer(this, index, [&] {
                           if (m_delegate)
                               m_delegate->actionSheetClickedButtonAtIndex(this, index);
                       });
    if (alive)
        close(index);
}

// Closes as if that button had been chosen, but reports only the dismissal, not a click.
void ActionSheet::dismissWithClickedButtonIndexAnimated(int index, bool) {
    close(index);
}

// The sheets the registry currently holds as shown.
QList<ActionSheet*> ActionSheet::visibleSheets() {
    return Registry::onScreen();
}

} // namespace ui
