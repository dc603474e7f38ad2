#include "mail/MailComposer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>

namespace mail {
namespace {

// Hands the message to the desktop's mail program through xdg-email.
class DesktopMailComposer : public MailComposer {
  public:
    bool canSendMail() const override {
        return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
    }

    void compose(const MailMessage& message, Finished finished) override {
        QString body = message.body;
        if (message.isHtml) {
            QTextDocument doc;
            doc.setHtml(body);
            body = doc.toPlainText();
        }
        QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                         QStringLiteral("--body"), body};
        for (const QString& path : message.attachments)
            args << QStringLiteral("--attach") << path;
        args << message.recipients;
        const bool started = QProcess::startDetached(QStringLiteral("xdg-email"), args);
        if (finished)
            finished(started ? MailComposeResult::Sent : MailComposeResult::Failed);
    }
};

std::shared_ptr<MailComposer>& slot() {
    static std::shared_ptr<MailComposer> composer;
    return composer;
}

} // namespace

MailComposer& MailComposer::shared() {
    auto& s = slot();
    if (!s)
        s = std::make_shared<DesktopMailComposer>();
    return *s;
}

void MailComposer::setShared(std::shared_ptr<MailComposer> composer) {
    slot() = std::move(composer);
}

} // namespace mail
