#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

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

// The in-app compose sheet: recipients, subject, body and the attachments with their sizes.
// Send hands the message to the desktop mail client (xdg-email), attachments written to a
// private temporary folder first; without a mail client the sheet says so and reports Failed.
class DesktopMailComposer : public MailComposer {
  public:
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    bool canSendMail() const override { return true; }
    void compose(const MailMessage& message, Finished finished) override;

    // Hands a finished message to the mail client; the result the caller is given.
    static MailComposeResult handOver(const MailMessage& message, QString* error);
    // Tests replace the launcher of the mail client; an empty one restores the desktop's.
    static void setLauncher(Launcher launcher);
    // The sheet shown last, while it is open.
    static QWidget* currentSheet();
};

} // namespace mail
