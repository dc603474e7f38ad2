#include "ui/TextView.h"

#include "ui/Font.h"

namespace ui {

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(Font::system(17));
    setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (onTextChanged)
            onTextChanged(this);
    });
}

void TextView::setTextColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

void TextView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    // Resized while hidden (a screen laid out off the stack), the scroll bars may still show
    // for the old size: lay them out again for this one.
    QEvent relayout(QEvent::LayoutRequest);
    QPlainTextEdit::event(&relayout);
}

void TextView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (onBeginEditing)
        onBeginEditing(this);
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (onEndEditing)
        onEndEditing(this);
}

} // namespace ui
