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
