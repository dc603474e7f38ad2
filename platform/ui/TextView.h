/*
 * Gives QPlainTextEdit plain-text and editable accessors, keyboard requests through
 * FirstResponder, and callbacks for text changes and focus.
 */
#pragma once
#include "ui/FirstResponder.h"

#include <QPlainTextEdit>
#include <functional>

namespace ui {

// Multi-line text, editable or not.
class TextView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextView(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    // Editable is the inverse of QPlainTextEdit's read-only flag.
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }
    void setTextFont(const QFont& font) { setFont(font); }
    void setTextColor(const QColor& color);

    // Also asked for before the view is shown: it takes the keyboard when shown.
    void becomeFirstResponder() { FirstResponder::request(this); }
    void resignFirstResponder() { FirstResponder::resign(this); }
    bool isFirstResponder() const { return FirstResponder::is(this); }

    // Called on every textChanged, so setText triggers it too.
    std::function<void(TextView*)> onTextChanged;
    std::function<void(TextView*)> onBeginEditing;
    std::function<void(TextView*)> onEndEditing;

  protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace ui
