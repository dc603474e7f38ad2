/*
 * A mail composer for tests: compose appends each message to `messages` and calls back at once
 * with `result`, and `available` is what canSendMail answers.
 */
#pragma once
#include "mail/MailComposer.h"

#include <QList>

// Records what would be mailed; answers with `result`.
class RecordingMailComposer : public mail::MailComposer {
  public:
    bool available = true;
    mail::MailComposeResult result = mail::MailComposeResult::Sent;
    QList<mail::MailMessage> messages;

    bool canSendMail() const override { return available; }
    void compose(const mail::MailMessage& message, Finished finished) override {
        messages << message;
        if (finished)
            finished(result, {});
    }
};
