#pragma once
#include "ui/FirstResponder.h"

#include <QLineEdit>
#include <functional>

namespace ui {

// A one-line text entry. Each typed character or deletion first asks shouldChange with
// the range it replaces (start, length in UTF-16 units) and the replacement; the return
// key asks shouldReturn.
class TextField : public QLineEdit {
    Q_OBJECT
  public:
    enum class ClearButtonMode { Never, WhileEditing, Always };
    struct Range {
        int location = 0;
        int length = 0;
    };

    explicit TextField(QWidget* parent = nullptr);

    QString placeholder() const { return placeholderText(); }
    void setPlaceholder(const QString& text) { setPlaceholderText(text); }
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }
    void setSecureTextEntry(bool secure) { setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal); }
    ClearButtonMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ClearButtonMode mode);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Also asked for before the field is shown: it takes the keyboard when shown.
    void becomeFirstResponder() { FirstResponder::request(this); }
    void resignFirstResponder() { FirstResponder::resign(this); }
    bool isFirstResponder() const { return FirstResponder::is(this); }

    // What typing calls: replaces the selection (or inserts at the cursor) with `text`.
    bool insertText(const QString& text);
    // What the delete key calls.
    bool deleteBackward();
    // Replaces a range, asking shouldChange first; false when refused.
    bool replaceRange(Range range, const QString& replacement);
    // What the return key calls.
    void pressReturn();

    std::function<bool(TextField*, Range, const QString&)> shouldChange;
    std::function<bool(TextField*)> shouldReturn;
    std::function<void(TextField*)> onTextChanged;
    std::function<void(TextField*)> onBeginEditing;
    std::function<void(TextField*)> onEndEditing;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    ClearButtonMode m_clearMode = ClearButtonMode::Never;
    int m_tag = 0;
};

} // namespace ui
