#pragma once
#include <QColor>
#include <QWidget>

namespace ui {

class Button;
class SearchBar;
class TextField;

// What a search bar tells its owner: each change of the text, the keyboard's search key and
// the cancel button.
class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidChange(SearchBar*, const QString&) {}
    virtual void searchBarSearchButtonClicked(SearchBar*) {}
    virtual void searchBarCancelButtonClicked(SearchBar*) {}
};

// A search field on a bar, with an optional Cancel button on its right.
class SearchBar : public QWidget {
    Q_OBJECT
  public:
    enum class Style { Default, BlackTranslucent };
    static constexpr int kHeight = 45;

    explicit SearchBar(QWidget* parent = nullptr);

    SearchBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(SearchBarDelegate* delegate) { m_delegate = delegate; }

    QString text() const;
    // Sets the text as typing would, telling the delegate.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& text);
    Style barStyle() const { return m_style; }
    void setBarStyle(Style style);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    bool showsCancelButton() const;
    void setShowsCancelButton(bool shows);
    // No automatic corrections or capitals: the field passes text through as typed.
    bool autocorrects() const { return m_autocorrects; }
    void setAutocorrects(bool on) { m_autocorrects = on; }
    bool autocapitalizes() const { return m_autocapitalizes; }
    void setAutocapitalizes(bool on) { m_autocapitalizes = on; }

    TextField* textField() const { return m_field; }
    Button* cancelButton() const { return m_cancel; }

    void becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;

    // What the keys and the button call.
    void pressSearch();
    void tapCancel();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void place();

    SearchBarDelegate* m_delegate = nullptr;
    TextField* m_field = nullptr; // children of the bar
    Button* m_cancel = nullptr;
    Style m_style = Style::Default;
    QColor m_tint;
    bool m_autocorrects = true;
    bool m_autocapitalizes = true;
};

} // namespace ui
