#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace ui {

class AlertView;
class Overlay;
class TextField;
class ViewController;

// Answers of an alert. The alert is passed so one handler can tell its alerts apart.
class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView*, int) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView*, int) {}
};

// A modal alert with a title, a message, buttons and optional text entry. Button indices:
// the cancel button is 0 when there is one, the other buttons follow in order. Alerts raised
// before the window shows wait until it does. An alert without a QObject parent deletes
// itself after it is dismissed. It takes the keyboard: its field, else its cancel button,
// has the focus; Return in the field presses the first other button, Escape is Cancel.
class AlertView : public QObject {
    Q_OBJECT
  public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
              QObject* parent = nullptr);
    ~AlertView() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    AlertViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(AlertViewDelegate* delegate) { m_delegate = delegate; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style) { m_style = style; }
    // The screen the alert speaks for. Under a lock only the lock's own alerts show; the
    // others wait hidden until it has gone.
    void setOwnerScreen(ViewController* screen);

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttons.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    QStringList buttonTitles() const { return m_buttons; }
    // The entry fields of the text-input styles (0, and 1 for login and password).
    TextField* textFieldAtIndex(int index);

    void show();
    bool isVisible() const { return m_visible; }
    bool isQueued() const { return m_queued; }
    // What a tap on a button calls: the delegate hears the click, then the dismissal.
    void clickButtonAtIndex(int index);
    // A dismissal by code: no click is reported, only the dismissal.
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    std::function<void(AlertView*, int)> onClick;

    // Alerts on screen, oldest first (not those a lock holds), and those waiting for the window.
    static QList<AlertView*> visibleAlerts();
    static QList<AlertView*> queuedAlerts();
    static void showQueued();
    // Drops every shown and queued alert (test isolation).
    static void dismissAll();

  private:
    template <class> friend class ModalRegistry;

    void present();
    void buildFields();
    void close(int index);
    void cancel();

    QString m_title;
    QString m_message;
    AlertViewDelegate* m_delegate = nullptr;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_tag = 0;
    Style m_style = Style::Default;
    QList<TextField*> m_fields;
    QPointer<Overlay> m_overlay;
    QPointer<QObject> m_owner;
    bool m_visible = false;
    bool m_queued = false;
};

} // namespace ui
