#include "mail/MailComposer.h"

#include "foundation/FileOps.h"
#include "foundation/Paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

namespace mail {

namespace {
MailComposer*& override() {
    static MailComposer* composer = nullptr;
    return composer;
}

DesktopMailComposer::Launcher& launcher() {
    static DesktopMailComposer::Launcher l;
    return l;
}

QPointer<QWidget>& sheet() {
    static QPointer<QWidget> s;
    return s;
}

bool launch(const QString& program, const QStringList& args) {
    if (launcher())
        return launcher()(program, args);
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    return QProcess::startDetached(program, args);
}

QStringList addresses(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString a = part.trimmed(); !a.isEmpty())
            out << a;
    return out;
}
} // namespace

MailComposer& MailComposer::shared() {
    static DesktopMailComposer desktop;
    return override() ? *override() : desktop;
}

void MailComposer::setShared(MailComposer* composer) {
    override() = composer;
}

void DesktopMailComposer::setLauncher(Launcher l) {
    launcher() = std::move(l);
}

QWidget* DesktopMailComposer::currentSheet() {
    return sheet();
}

MailComposeResult DesktopMailComposer::handOver(const MailMessage& message, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return MailComposeResult::Failed;
    };
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    const QString folder =
        fnd::Paths::tmp() + QStringLiteral("/mail-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const MailAttachment& attachment : message.attachments) {
        QDir().mkpath(folder);
        const auto path = fnd::FileOps::childPath(folder, attachment.fileName);
        if (!path || !fnd::FileOps::writeAtomically(*path, attachment.data))
            return fail(QStringLiteral("The attachment could not be prepared."));
        args << QStringLiteral("--attach") << *path;
    }
    // Each address as the value of --to, so none is read as an option.
    for (const QString& to : message.toRecipients)
        args << QStringLiteral("--to") << to;
    if (!launch(QStringLiteral("xdg-email"), args))
        return fail(
            QStringLiteral("No mail program is set up on this computer, so the message cannot be sent."));
    return MailComposeResult::Sent;
}

void DesktopMailComposer::compose(const MailMessage& message, Finished finished) {
    if (sheet())
        sheet()->close();
    auto* w = new QWidget(nullptr, Qt::Dialog);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("mailComposeSheet"));
    w->setWindowTitle(QStringLiteral("New Message"));
    w->resize(540, 520);
    auto* form = new QFormLayout;
    auto* to = new QLineEdit(message.toRecipients.join(QStringLiteral(", ")));
    to->setObjectName(QStringLiteral("to"));
    auto* subject = new QLineEdit(message.subject);
    subject->setObjectName(QStringLiteral("subject"));
    form->addRow(QStringLiteral("To:"), to);
    form->addRow(QStringLiteral("Subject:"), subject);
    auto* body = new QPlainTextEdit(message.body);
    body->setObjectName(QStringLiteral("body"));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("attachments"));
    const QLocale locale(QLocale::English);
    for (const MailAttachment& a : message.attachments)
        list->addItem(QStringLiteral("%1 (%2)").arg(a.fileName, locale.formattedDataSize(a.data.size())));
    list->setMaximumHeight(list->count() ? 110 : 0);
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    status->setStyleSheet(QStringLiteral("color: #b00020"));
    status->hide();
    auto* buttons = new QDialogButtonBox;
    QPushButton* send = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("send"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(form);
    layout->addWidget(body, 1);
    layout->addWidget(new QLabel(QStringLiteral("Attachments")));
    layout->addWidget(list);
    layout->addWidget(status);
    layout->addWidget(buttons);

    // The caller hears once: Send, Cancel, or the sheet closed another way.
    auto answer = std::make_shared<Finished>(std::move(finished));
    const auto reply = [answer](MailComposeResult result, const QString& error) {
        if (auto f = std::exchange(*answer, {}))
            f(result, error);
    };
    QObject::connect(send, &QPushButton::clicked, w, [=] {
        MailMessage edited = message;
        edited.toRecipients = addresses(to->text());
        edited.subject = subject->text();
        edited.body = body->toPlainText();
        QString error;
        const MailComposeResult result = handOver(edited, &error);
        if (result == MailComposeResult::Failed) {
            status->setText(error);
            status->show();
            send->setEnabled(false);
            reply(result, error);
            return;
        }
        reply(result, {});
        w->close();
    });
    QObject::connect(cancel, &QPushButton::clicked, w, &QWidget::close);
    QObject::connect(w, &QObject::destroyed, [reply] { reply(MailComposeResult::Cancelled, {}); });
    sheet() = w;
    w->show();
}

} // namespace mail
