/*
 * Builds and runs modal alerts. The constructor fixes the button indices. show() either presents
 * at once on a visible key window or parks the alert in a file-local queue that showQueued() later
 * drains. present() builds an overlay panel of labels, entry fields and buttons and hands it to
 * the window. A button press, Return in a field or the overlay's cancel reaches close() through
 * clickButtonAtIndex() or cancel(); close() detaches the fields, informs the registry and the
 * delegate, and deletes an alert that has no parent.
 */
#include "ui/AlertView.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/ModalRegistry.h"
#include "ui/Overlay.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {
using Registry = ModalRegistry<AlertView>;
QList<QPointer<AlertView>>& shown() {
    return Registry::shown();
}
// Alerts waiting for a visible key window, in the order show() was called; an entry becomes null
// through QPointer if its alert is deleted while waiting.
QList<QPointer<AlertView>>& queued() {
    static QList<QPointer<AlertView>> list;
    return list;
}
QList<AlertView*> live(QList<QPointer<AlertView>>& list) {
    return Registry::live(list);
}
} // namespace

// Cancel takes index 0 only when its title is non-empty: cancel "No" with others "Yes" and "Later"
// gives 0, 1 and 2, while an empty cancel title gives Yes=0, Later=1 and leaves m_cancelIndex at
// -1.
AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles, QObject* parent)
    : QObject(parent), m_title(title), m_message(message), m_delegate(delegate) {
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = 0;
        m_buttons.append(cancelButtonTitle);
    }
    m_buttons.append(otherButtonTitles);
}

AlertView::~AlertView() {
    delete m_overlay.data();
    qDeleteAll(m_fields);
}

void AlertView::setOwnerScreen(ViewController* screen) {
    m_owner = screen;
}

// The new index is the size minus one: with a cancel button and two others, the first added button
// gets 3.
int AlertView::addButtonWithTitle(const QString& title) {
    m_buttons.append(title);
    return int(m_buttons.size()) - 1;
}

// Matches the field count to the style: none for Default, two for login and password, one
// otherwise. Extra fields are deleted from the end, so going from login to plain input keeps field
// 0. Text is hidden in the single field of the secure style and in the second field of the login
// style.
void AlertView::buildFields() {
    const int wanted = m_style == Style::Default ? 0 : m_style == Style::LoginAndPasswordInput ? 2 : 1;
    while (m_fields.size() < wanted)
        m_fields.append(new TextField);
    while (m_fields.size() > wanted)
        delete m_fields.takeLast();
    if (wanted >= 1)
        m_fields[0]->setSecureTextEntry(m_style == Style::SecureTextInput);
    if (wanted == 2)
        m_fields[1]->setSecureTextEntry(true);
}

// Fields are built first so a style set after construction takes effect; an index past the fields
// gives null through value().
TextField* AlertView::textFieldAtIndex(int index) {
    buildFields();
    return m_fields.value(index);
}

// A call while shown or waiting does nothing; without a visible key window the alert waits for
// showQueued().
void AlertView::show() {
    if (m_visible || m_queued)
        return;
    buildFields();
    Window* window = Window::keyWindow();
    if (!window || !window->isVisible()) {
        m_queued = true;
        queued().append(this);
        return;
    }
    present();
}

// Copies out the live waiting alerts and empties the queue, then presents them in queue order,
// clearing each one's waiting flag first.
void AlertView::showQueued() {
    const QList<AlertView*> waiting = live(queued());
    queued().clear();
    for (AlertView* alert : waiting) {
        alert->m_queued = false;
        alert->present();
    }
}

void AlertView::present() {
    Window* window = Window::keyWindow();
    // With no key window nothing is built and m_visible stays false.
    if (!window)
        return;
    auto* overlay = new Overlay(90);
    auto* panel = new QWidget(overlay);
    panel->setObjectName(QStringLiteral("alertPanel"));
    panel->setStyleSheet(
        QStringLiteral("#alertPanel { background: rgba(248,250,252,250); border-radius: 12px;"
                       " border: 1px solid rgba(0,0,0,40); }"));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 110));
    panel->setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 18, 16, 12);
    layout->setSpacing(8);
    if (!m_title.isEmpty()) {
        auto* title = new Label(m_title, panel);
        title->setFont(Font::boldSystem(17));
        title->setNumberOfLines(0);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }
    if (!m_message.isEmpty()) {
        auto* message = new Label(m_message, panel);
        message->setFont(Font::system(14));
        message->setNumberOfLines(0);
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message);
    }
    for (TextField* field : m_fields) {
        field->setParent(panel);
        layout->addWidget(field);
    }
    const QString buttonStyle =
        QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: "
                       "6px; padding: 7px 10px;"
                       " font-weight: %3; font-size: 15px; } QPushButton:pressed { background: %2; }");
    // Two buttons sit side by side (cancel on the left); more stack, cancel at the bottom.
    const bool sideBySide = m_buttons.size() == 2;
    QBoxLayout* buttons = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(8);
    // Holds every index except the cancel one, in index order: with cancel 0 and buttons 1 and 2
    // it is [1, 2], so Return in a field presses 1; with only a cancel button it is empty and
    // Return presses cancel.
    QList<int> order;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (i != m_cancelIndex)
            order.append(i);
    // Return in a field answers with the first button that is not Cancel (or the only one).
    const int fieldAnswer = order.isEmpty() ? m_cancelIndex : order.first();
    // A handler that is already set on a field is kept; only fields without one get this.
    for (TextField* field : m_fields)
        if (!field->shouldReturn)
            field->shouldReturn = [this, fieldAnswer](TextField*) {
                clickButtonAtIndex(fieldAnswer);
                return true;
            };
    // With two buttons cancel goes first ([0, 1]); with more it goes last ([1, 2, 0]).
    if (m_cancelIndex >= 0) {
        if (sideBySide)
            order.prepend(m_cancelIndex);
        else
            order.append(m_cancelIndex);
    }
    QPushButton* firstButton = nullptr; // the cancel button when there is one
    for (int index : order) {
        auto* button = new QPushButton(m_buttons[index], panel);
        const bool cancel = index == m_cancelIndex;
        const QColor fill = cancel ? QColor(0x8a, 0x96, 0xa3) : Color::tint();
        button->setStyleSheet(
            buttonStyle.arg(fill.name(), fill.darker(125).name(), cancel ? "normal" : "bold") +
            Overlay::focusRing(fill, 7, 10));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, index] { clickButtonAtIndex(index); });
        buttons->addWidget(button);
        // This leaves the cancel button if there is one, else the first button placed.
        if (cancel || !firstButton)
            firstButton = button;
    }
    // The first field takes the focus when there are fields, otherwise the chosen button.
    overlay->setInitialFocus(m_fields.isEmpty() ? static_cast<QWidget*>(firstButton) : m_fields.first());
    overlay->setOwnerScreen(qobject_cast<ViewController*>(m_owner.data()));
    // The overlay's cancel goes through cancel(), so a cancel button still reports a click.
    overlay->onCancel = [this] { cancel(); };
    layout->addSpacing(4);
    layout->addLayout(buttons);
    overlay->setPanel(panel);
    window->addOverlay(overlay);
    const int width = 284;
    panel->setFixedWidth(width);
    // Wrapped lines need the height for this width, or a long message is cut off.
    panel->resize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                     : panel->sizeHint().height());
    // Centres the panel horizontally and lifts it 40 above the vertical centre, never nearer than
    // 10 to the top: an 800x600 overlay with a 284x200 panel puts it at (258, 160).
    overlay->onResize = [overlay, panel] {
        panel->move((overlay->width() - panel->width()) / 2,
                    qMax(10, (overlay->height() - panel->height()) / 2 - 40));
    };
    // Run once now so the panel is placed before the first resize event.
    overlay->onResize();
    panel->show();
    Registry::didShow(this, overlay, m_overlay, m_visible);
}

// With a cancel button the delegate hears a click on it; without one the alert only closes,
// reporting index -1.
void AlertView::cancel() {
    if (m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
    else
        close(-1);
}

void AlertView::close(int index) {
    // Only a shown or waiting alert closes, so a repeated close reports nothing; a waiting alert
    // leaves the queue without ever being presented.
    if (!m_visible && !m_queued)
        return;
    queued().removeAll(this);
    m_queued = false;
    m_visible = false;
    // The fields stay readable after dismissal: take them out of the panel first.
    for (TextField* field : m_fields) {
        field->hide();
        field->setParent(nullptr);
    }
    Registry::didClose(this, m_overlay);
    if (m_delegate)
        m_delegate->alertViewDidDismissWithButtonIndex(this, index);
    // deleteLater rather than delete, because the caller is still running code on this object.
    if (!parent())
        deleteLater();
}

void AlertView::clickButtonAtIndex(int index) {
    // Presses while not shown and indices outside the buttons are ignored.
    if (!m_visible || index < 0 || index >= m_buttons.size())
        return;
    const bool alive = Registry::answer(this, index, [&] {
        if (m_delegate)
            m_delegate->alertViewClickedButtonAtIndex(this, index);
    });
    // The alert closes with the pressed index only when answer() returns true.
    if (alive)
        close(index);
}

// The animated flag is unused; this closes without reporting a click.
void AlertView::dismissWithClickedButtonIndexAnimated(int index, bool) {
    close(index);
}

QList<AlertView*> AlertView::visibleAlerts() {
    return Registry::onScreen();
}
QList<AlertView*> AlertView::queuedAlerts() {
    return live(queued());
}

// Delegates are cleared first so no dismissal reaches them; each alert closes with its cancel
// index, then both lists are emptied of anything left.
void AlertView::dismissAll() {
    for (AlertView* alert : live(queued()) + live(shown())) {
        alert->m_delegate = nullptr;
        alert->close(alert->m_cancelIndex);
    }
    queued().clear();
    shown().clear();
}

} // namespace ui
