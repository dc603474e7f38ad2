/*
 * Turns every edit into a replaceRange call, so one shouldChange hook can refuse typing, deletion
 * and programmatic inserts alike, and each accepted change is reported through onTextChanged.
 * keyPressEvent sends Return to pressReturn, Backspace to deleteBackward and printable text to
 * insertText, and leaves other keys, shortcuts included, to QLineEdit. Focus changes call
 * onBeginEditing and onEndEditing after QLineEdit has handled them.
 */
#include "ui/TextField.h"

#include "ui/Font.h"

#include <QKeyEvent>

namespace ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    setFont(Font::system(16));
    setMinimumHeight(31);
    setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #c5cdd5; border-radius: 5px; padding: 3px 6px;"
                       " background: white; color: #222b33; }"
                       "QLineEdit:focus { border-color: #5193ce; }"));
    // Edits that bypass the key handler (paste, cut, undo) still report the change.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (onTextChanged)
            onTextChanged(this);
    });
}

void TextField::setClearButtonMode(ClearButtonMode mode) {
    m_clearMode = mode;
    // WhileEditing and Always both turn on QLineEdit's built-in clear button; the stored mode is
    // only read back by clearButtonMode().
    setClearButtonEnabled(mode != ClearButtonMode::Never);
}

bool TextField::replaceRange(Range range, const QString& replacement) {
    const QString current = text();
    // The range is clamped before shouldChange sees it: with "abc", {5, 2} becomes {3, 0}, an
    // append, and {1, 10} becomes {1, 2}.
    range.location = qBound(0, range.location, int(current.size()));
    range.length = qBound(0, range.length, int(current.size()) - range.location);
    if (shouldChange && !shouldChange(this, range, replacement))
        return false;
    QString next = current;
    next.replace(range.location, range.length, replacement);
    // setText does not emit textEdited, so the call below is this path's only change report.
    setText(next);
    setCursorPosition(range.location + int(replacement.size()));
    if (onTextChanged)
        onTextChanged(this);
    return true;
}

bool TextField::insertText(const QString& inserted) {
    Range range{cursorPosition(), 0};
    if (hasSelectedText())
        range = Range{selectionStart(), int(selectedText().size())};
    return replaceRange(range, inserted);
}

bool TextField::deleteBackward() {
    if (hasSelectedText())
        return replaceRange(Range{selectionStart(), int(selectedText().size())}, QString());
    const int at = cursorPosition();
    // With nothing selected and the cursor at the start, there is nothing to delete and
    // shouldChange is not asked.
    if (at == 0)
        return false;
    return replaceRange(Range{at - 1, 1}, QString());
}

void TextField::pressReturn() {
    if (shouldReturn)
        shouldReturn(this);
}

void TextField::keyPressEvent(QKeyEvent* event) {
    // Return and Enter never reach QLineEdit, and shouldReturn's result is not used.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressReturn();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        deleteBackward();
        return;
    }
    const QString typed = event->text();
    // Shift is allowed, so capitals go through insertText; Ctrl and Alt combinations fall through
    // as shortcuts such as paste, which textEdited reports.
    if (!typed.isEmpty() && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        insertText(typed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onBeginEditing)
        onBeginEditing(this);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onEndEditing)
        onEndEditing(this);
}

} // namespace ui
