/*
 * Wraps a text field and an optional Cancel button in a fixed-height bar painted as a tint
 * gradient. Text edits, the return key and Cancel taps are forwarded to an optional delegate, and
 * each delegate call is skipped while no delegate is set. The field and the button are children
 * made in the constructor. place() lays them out again whenever the button is shown or hidden and
 * on every resize, so the field gives up the button's width only while the button is visible.
 */
#include "ui/SearchBar.h"

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/TextField.h"

#include <QPainter>

namespace ui {

namespace {
constexpr int kMargin = 7;
constexpr int kCancelWidth = 70;
} // namespace

SearchBar::SearchBar(QWidget* parent) : QWidget(parent), m_tint(Color::tint()) {
    setFixedHeight(kHeight);
    m_field = new TextField(this);
    m_field->setClearButtonMode(TextField::ClearButtonMode::WhileEditing);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 14px;"
                                          " padding: 0 10px; font-size: 15px; color: #222b33; }"));
    // Each edit of the field is reported to the delegate with the field's current text.
    m_field->onTextChanged = [this](TextField* field) {
        if (m_delegate)
            m_delegate->searchBarTextDidChange(this, field->text());
    };
    // Return takes the same path as the search key, and the field is always told to accept it.
    m_field->shouldReturn = [this](TextField*) {
        pressSearch();
        return true;
    };
    m_cancel = new Button(Button::Type::Custom, this);
    m_cancel->setTitle(QStringLiteral("Cancel"));
    m_cancel->setTitleColor(Color::white());
    m_cancel->onTap = [this](Button*) { tapCancel(); };
    // The button starts hidden, and place() reads that visibility, so at first the field spans the
    // bar's full inner width.
    m_cancel->hide();
    place();
}

QString SearchBar::text() const {
    return m_field->text();
}

void SearchBar::setText(const QString& text) {
    // The delegate receives the given text directly, so a caller's change is reported just as
    // typing would be.
    m_field->setText(text);
    if (m_delegate)
        m_delegate->searchBarTextDidChange(this, text);
}

QString SearchBar::placeholder() const {
    return m_field->placeholder();
}

void SearchBar::setPlaceholder(const QString& text) {
    m_field->setPlaceholder(text);
}

void SearchBar::setBarStyle(Style style) {
    m_style = style;
    update();
}

void SearchBar::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

bool SearchBar::showsCancelButton() const {
    return !m_cancel->isHidden();
}

void SearchBar::setShowsCancelButton(bool shows) {
    m_cancel->setVisible(shows);
    place();
}

void SearchBar::becomeFirstResponder() {
    m_field->becomeFirstResponder();
}

void SearchBar::resignFirstResponder() {
    m_field->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const {
    return m_field->isFirstResponder();
}

void SearchBar::pressSearch() {
    if (m_delegate)
        m_delegate->searchBarSearchButtonClicked(this);
}

void SearchBar::tapCancel() {
    if (m_delegate)
        m_delegate->searchBarCancelButtonClicked(this);
}

void SearchBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // In the default style the top is the tint 15% lighter and the bottom is the tint darkened by
    // the factor 125.
    QColor top = m_tint.lighter(115);
    QColor bottom = m_tint.darker(125);
    if (m_style == Style::BlackTranslucent) {
        // The dark style keeps a trace of the tint, as the navigation bars do.
        top = QColor(0x3a, 0x3f, 0x45);
        bottom = QColor(0x12, 0x14, 0x17);
    }
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(rect(), gradient);
    p.setPen(m_tint);
    // A one-pixel rule along the last row, in the plain tint for both styles.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void SearchBar::resizeEvent(QResizeEvent*) {
    place();
}

void SearchBar::place() {
    // Worked example: a width of 320 with Cancel shown gives a field 320 − 14 − 70 = 236 wide, at
    // y = (45 − 29) / 2 = 8.
    const int cancel = showsCancelButton() ? kCancelWidth : 0;
    const int fieldHeight = 29;
    m_field->setGeometry(kMargin, (kHeight - fieldHeight) / 2, width() - 2 * kMargin - cancel, fieldHeight);
    // The button keeps its slot at the right edge even while hidden, so showing it only needs the
    // field resized.
    m_cancel->setGeometry(width() - kCancelWidth, 0, kCancelWidth, kHeight);
}

} // namespace ui
