#pragma once
#include "mail/MailComposer.h"
#include "mail/MailStaging.h"
#include "ui/ViewController.h"

#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/TextView.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace mail {

// The compose sheet: recipients, subject, body and the attachments with their sizes. Send
// stages the attachments off the GUI thread and hands the message to the desktop mail
// program (xdg-email); the sheet closes only once the program took it, and otherwise says
// why, keeping what was typed. The caller hears once, when the sheet goes.
class MailComposeViewController : public ui::ViewController {
    Q_OBJECT
  public:
    MailComposeViewController(const MailMessage& message, MailComposer::Finished finished,
                              QObject* parent = nullptr);
    ~MailComposeViewController() override;

    void send();
    void cancel();
    bool isSending() const { return m_sending; }
    // The message as the fields now hold it.
    MailMessage editedMessage() const;

    QLineEdit* toField() const { return m_to; }
    QLineEdit* subjectField() const { return m_subject; }
    ui::TextView* bodyView() const { return m_body; }
    QListWidget* attachmentList() const { return m_attachments; }
    // The problem shown under the body, empty while there is none.
    QString problem() const;
    ui::BarButtonItem* sendButton() const { return m_send; }
    ui::BarButtonItem* cancelButton() const { return m_cancel; }

  protected:
    void loadView() override;
    void viewDidLoad() override;

  private:
    void handOver(const MailStaging::Result& staged);
    void showProblem(const QString& text);
    void setSending(bool sending);
    void answer(MailComposeResult result, const QString& error);
    void close();

    MailMessage m_message;
    MailComposer::Finished m_finished;
    QString m_lastError;
    bool m_sending = false;
    QPointer<QLineEdit> m_to;
    QPointer<QLineEdit> m_subject;
    QPointer<ui::TextView> m_body;
    QPointer<QListWidget> m_attachments;
    QPointer<ui::Label> m_status;
    QPointer<ui::BarButtonItem> m_send;
    QPointer<ui::BarButtonItem> m_cancel;
};

} // namespace mail
