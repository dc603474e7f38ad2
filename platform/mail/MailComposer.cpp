#include "mail/MailComposer.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

namespace mail {

namespace {
MailComposer*& override() {
    static MailComposer* composer = nullptr;
    return composer;
}
} // namespace

MailComposer& MailComposer::shared() {
    static DesktopMailComposer desktop;
    return override() ? *override() : desktop;
}

void MailComposer::setShared(MailComposer* composer) {
    override() = composer;
}

bool DesktopMailComposer::canSendMail() const {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

void DesktopMailComposer::compose(const MailMessage& message, Finished finished) {
    const auto done = [&finished](MailComposeResult result, const QString& error) {
        if (finished)
            finished(result, error);
    };
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject};
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    const QString folder =
        fnd::Paths::tmp() + QStringLiteral("/mail-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const MailAttachment& attachment : message.attachments) {
        QDir().mkpath(folder);
        const auto path = fnd::FileOps::childPath(folder, attachment.fileName);
        QString error;
        if (!path || !fnd::FileOps::writeAtomically(*path, attachment.data, &error)) {
            done(MailComposeResult::Failed, QStringLiteral("The attachment could not be prepared."));
            return;
        }
        args << QStringLiteral("--attach") << *path;
    }
    // Each address as the value of --to, so none is read as an option.
    for (const QString& to : message.toRecipients)
        args << QStringLiteral("--to") << to;
    if (!QProcess::startDetached(QStringLiteral("xdg-email"), args)) {
        done(MailComposeResult::Failed, QStringLiteral("The mail program could not be started."));
        return;
    }
    done(MailComposeResult::Sent, {});
}

} // namespace mail
