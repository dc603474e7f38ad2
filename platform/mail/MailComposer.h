#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace mail {

struct MailAttachment {
    QByteArray data;
    QString mimeType;
    QString fileName;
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

    static MailComposer& shared();
    // Not owned; nullptr restores the desktop composer.
    static void setShared(MailComposer* composer);
};

// Opens the desktop mail client (xdg-email) with the message; attachments are written to
// the application's temporary folder first.
class DesktopMailComposer : public MailComposer {
  public:
    bool canSendMail() const override;
    void compose(const MailMessage& message, Finished finished) override;
};

} // namespace mail
