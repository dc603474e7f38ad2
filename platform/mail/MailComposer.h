#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace ui {
class ViewController;
}

namespace mail {

// One attachment: its bytes, or the file they are read from when the message is sent.
struct MailAttachment {
    QByteArray data;
    QString mimeType;
    QString fileName;
    QString path = {}; // when set, `data` stays empty
};

struct MailMessage {
    QString subject;
    QStringList toRecipients;
    QString body;
    bool isHTML = false;
    QList<MailAttachment> attachments;
};

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

// Where a screen hands a message to be written and sent. The shared composer hands it to
// the desktop mail client; tests install a recording one.
class MailComposer {
  public:
    using Finished = std::function<void(MailComposeResult, const QString& error)>;

    virtual ~MailComposer() = default;
    virtual bool canSendMail() const = 0;
    virtual void compose(const MailMessage& message, Finished finished) = 0;
    // As compose, asked by `requester`: a screen of the passcode lock (its recovery mail) gets
    // the sheet over the lock; any other waits until the lock has gone.
    virtual void composeFrom(ui::ViewController* requester, const MailMessage& message, Finished finished) {
        (void)requester;
        compose(message, std::move(finished));
    }

    static MailComposer& shared();
    // Not owned; nullptr restores the desktop composer.
    static void setShared(MailComposer* composer);
};

// The in-app compose sheet, presented modally as a form sheet over whatever the key window
// shows, one at a time. An HTML body is shown and sent as plain text with its links.
class DesktopMailComposer : public MailComposer {
  public:
    static constexpr const char* kPresentationKey = "mail-compose";

    bool canSendMail() const override { return true; }
    // A second message while one is being written is refused (Failed, with the reason), and
    // the first stays as it is.
    void compose(const MailMessage& message, Finished finished) override;
    void composeFrom(ui::ViewController* requester, const MailMessage& message, Finished finished) override;

    // The compose screen while it is open.
    static ui::ViewController* currentSheet();
};

} // namespace mail
