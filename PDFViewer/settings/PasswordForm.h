#pragma once
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {
class AlertView;
class ViewController;
} // namespace ui

// The look the password screens share: a white card on the password-screen colour,
// with a heading, an explanation, the fields, a line for problems, a retry button and
// a button for the way back when a secret is lost.
class PasswordForm : public QWidget {
    Q_OBJECT
  public:
    explicit PasswordForm(QWidget* parent = nullptr);

    void setColoredBackground(bool colored);
    ui::Label* heading() const { return m_heading; }
    ui::Label* status() const { return m_status; }
    // A problem the user can act on (for example an unreachable credential store).
    ui::Label* problem() const { return m_problem; }
    ui::Button* retryButton() const { return m_retry; }
    // "Mail for Code": asks support for the recovery code.
    ui::Button* recoveryButton() const { return m_recovery; }
    ui::TextField* addField(const QString& placeholder);
    void showProblem(const QString& text, bool offerRetry, bool offerRecoveryMail = false);
    // A one-button alert of `screen`, the way the password screens refuse or confirm.
    static ui::AlertView* alert(const QString& title, const QString& message, const QString& button,
                                ui::ViewController* screen);
    // While a store request is in flight `screen` cannot be left: its bar buttons are off
    // and its back button hidden.
    void setBusy(ui::ViewController& screen, bool busy);
    bool isBusy() const { return m_busy; }
    // Shows or hides the explanation line.
    void showStatus(const QString& text);

  private:
    // Lays the card out at once after a line came or went, so no gap is left behind.
    void relayout();
    QPointer<QVBoxLayout> m_cardLayout;
    QPointer<ui::Label> m_heading;
    QPointer<ui::Label> m_status;
    QPointer<ui::Label> m_problem;
    QPointer<ui::Button> m_retry;
    QPointer<ui::Button> m_recovery;
    bool m_busy = false;
    bool m_backWasHidden = false;
};
