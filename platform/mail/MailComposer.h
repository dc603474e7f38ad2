#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace mail {

// One message as a screen composes it.
struct MailMessage {
    QString subject;
    QStringList recipients; // empty: the user fills them in
    QString body;
    bool isHtml = false;
    QStringList attachments; // local paths
};

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

// The mail composer: whether mail can be sent here, and composing one message. The
// desktop form hands the message to the user's mail program; tests put a recording one
// in its place.
class MailComposer {
  public:
    using Finished = std::function<void(MailComposeResult)>;
    virtual ~MailComposer() = default;

    virtual bool canSendMail() const = 0;
    // `finished` runs once, on the GUI thread.
    virtual void compose(const MailMessage& message, Finished finished) = 0;

    static MailComposer& shared();
    // Replaces the shared composer (tests); nullptr restores the desktop one.
    static void setShared(std::shared_ptr<MailComposer> composer);
};

} // namespace mail
