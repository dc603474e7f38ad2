/*
 * Builds and runs the compose sheet. loadView creates the fields from the message given. send
 * disables the buttons and stages the attachments on a worker; handOver then starts xdg-email with
 * the message as edited. A failure at either step shows the reason and makes the sheet editable
 * again. answer calls the caller's callback at most once, whether it comes from a hand-over,
 * cancel or the destructor. m_lastError decides whether closing without sending counts as
 * Cancelled or Failed.
 */
#include "mail/MailComposeViewController.h"

#include "foundation/Background.h"
#include "foundation/FileOps.h"
#include "foundation/HandOverProcess.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace mail {

namespace {
// Height in pixels of one attachment row; it also sizes the list.
constexpr int kAttachmentRow = 22;

// Splits a comma-separated field into trimmed entries and drops empty parts: " a , ,b," gives "a"
// and "b".
QStringList addresses(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString a = part.trimmed(); !a.isEmpty())
            out << a;
    return out;
}

qint64 sizeOf(const MailAttachment& attachment) {
    // A path gives the file's size on disk (QFileInfo reports 0 for a missing file); otherwise the
    // size of the data held in memory.
    return attachment.path.isEmpty() ? attachment.data.size() : QFileInfo(attachment.path).size();
}

// What xdg-email is given: each address as the value of --to, so none is read as an option.
QStringList handOverArguments(const MailMessage& message, const QStringList& files) {
    // --utf8 always comes first. Subject and body are passed only when non-empty, and each file
    // gets its own --attach.
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString& file : files)
        args << QStringLiteral("--attach") << file;
    for (const QString& to : message.toRecipients)
        args << QStringLiteral("--to") << to;
    return args;
}
} // namespace

MailComposeViewController::MailComposeViewController(const MailMessage& message,
                                                     MailComposer::Finished finished, QObject* parent)
    : ui::ViewController(parent), m_message(message), m_finished(std::move(finished)) {
    // Only the bar buttons are made here. The fields come later in loadView, so until then their
    // QPointers are null and editedMessage returns the message as given.
    setTitle(QStringLiteral("New Message"));
    m_cancel = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    m_cancel->onTap = [this](ui::BarButtonItem*) { cancel(); };
    m_send = new ui::BarButtonItem(QStringLiteral("Send"), ui::BarButtonItem::Style::Done, this);
    m_send->onTap = [this](ui::BarButtonItem*) { send(); };
    navigationItem().setLeftBarButtonItem(m_cancel);
    navigationItem().setRightBarButtonItem(m_send);
}

MailComposeViewController::~MailComposeViewController() {
    // Closed from outside (the window went, the application went to the background).
    answer(m_lastError.isEmpty() ? MailComposeResult::Cancelled : MailComposeResult::Failed, m_lastError);
}

void MailComposeViewController::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("mailComposeSheet"));
    view->setStyleSheet(
        QStringLiteral("#mailComposeSheet { background: white; }"
                       "#mailComposeSheet QLineEdit { border: none; border-bottom: 1px solid %1;"
                       " padding: 6px 2px; background: white; }"
                       "#mailComposeSheet QListWidget { background: %2; color: %3; border-top: 1px solid %1;"
                       " padding: 4px 10px; }")
            .arg(ui::Color::separator().name(), ui::Color::groupedBackground().name(),
                 ui::Color::secondaryText().name()));
    auto* form = new QFormLayout;
    form->setContentsMargins(14, 8, 14, 0);
    // Recipients are joined with ", ", which addresses() splits back on the commas.
    m_to = new QLineEdit(m_message.toRecipients.join(QStringLiteral(", ")), view);
    m_to->setObjectName(QStringLiteral("to"));
    m_subject = new QLineEdit(m_message.subject, view);
    m_subject->setObjectName(QStringLiteral("subject"));
    form->addRow(QStringLiteral("To:"), m_to);
    form->addRow(QStringLiteral("Subject:"), m_subject);
    m_body = new ui::TextView(view);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setText(m_message.body);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->document()->setDocumentMargin(12);
    m_attachments = new QListWidget(view);
    m_attachments->setObjectName(QStringLiteral("attachments"));
    // An English locale, so the size units and separators do not follow the user's locale.
    const QLocale locale(QLocale::English);
    for (const MailAttachment& a : m_message.attachments)
        m_attachments->addItem(
            QStringLiteral("%1 (%2)").arg(a.fileName, locale.formattedDataSize(sizeOf(a))));
    for (int i = 0; i < m_attachments->count(); ++i)
        m_attachments->item(i)->setSizeHint({0, kAttachmentRow});
    // A short strip under the body: up to three names show without scrolling.
    m_attachments->setFrameShape(QFrame::NoFrame);
    m_attachments->setFocusPolicy(Qt::NoFocus);
    m_attachments->setSelectionMode(QAbstractItemView::NoSelection);
    // Up to three rows plus 8 pixels of padding. Five attachments give 3*22+8 = 74; none give 8,
    // and the list is hidden.
    m_attachments->setFixedHeight(int(std::min<qsizetype>(m_attachments->count(), 3)) * kAttachmentRow + 8);
    m_attachments->setVisible(m_attachments->count() > 0);
    m_status = new ui::Label(QString(), view);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setContentsMargins(14, 6, 14, 8);
    m_status->setTextColor(ui::Color::destructive());
    m_status->hide();

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(form);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_attachments);
    layout->addWidget(m_status);
    setView(view);
}

void MailComposeViewController::viewDidLoad() {
    // Writing starts in the address field, or in the body when the address is given.
    if (m_message.toRecipients.isEmpty())
        m_to->setFocus(Qt::OtherFocusReason);
    else
        m_body->becomeFirstResponder();
}

MailMessage MailComposeViewController::editedMessage() const {
    // Starts from the message given and overwrites only the fields that exist, so the attachments
    // always come from the original.
    MailMessage edited = m_message;
    if (m_to)
        edited.toRecipients = addresses(m_to->text());
    if (m_subject)
        edited.subject = m_subject->text();
    if (m_body)
        edited.body = m_body->text();
    return edited;
}

QString MailComposeViewController::problem() const {
    // Empty while sending, because the label then shows the sending note rather than an error.
    return m_status && !m_sending && !m_status->isHidden() ? m_status->text() : QString();
}

void MailComposeViewController::send() {
    // A second Send during staging or hand-over is ignored.
    if (m_sending)
        return;
    setSending(true);
    // The attachments and a fresh folder are taken on the GUI thread; the worker lambda holds only
    // its captured values and never touches the sheet.
    const QList<MailAttachment> attachments = m_message.attachments;
    const QString folder = MailStaging::newFolder();
    // The files are read and written on a worker; the sheet keeps answering meanwhile. What
    // is staged for a sheet that has gone is removed at once.
    QPointer<MailComposeViewController> self(this);
    fnd::Background::run(
        QCoreApplication::instance(),
        [folder, attachments] { return MailStaging::stage(folder, attachments); },
        [self](const MailStaging::Result& staged) {
            if (self)
                self->handOver(staged);
            else if (staged.error.isEmpty())
                fnd::FileOps::removeRecursively(staged.folder);
        });
}

void MailComposeViewController::handOver(const MailStaging::Result& staged) {
    // A staging failure keeps the sheet open with the reason, and showProblem enables Send again.
    if (!staged.error.isEmpty()) {
        showProblem(staged.error);
        return;
    }
    const QString folder = staged.folder;
    // A mail program that was already running gets only the files' names and reads them
    // later: those stay for it until the next launch. Otherwise they go once the program ends.
    const auto removeStaged = [folder](bool passedOn) {
        if (!passedOn)
            fnd::FileOps::removeRecursively(folder);
    };
    // editedMessage is read now, after staging, so text typed meanwhile is sent. The attachments
    // go as the staged file paths.
    fnd::HandOverProcess::start(
        QStringLiteral("xdg-email"), handOverArguments(editedMessage(), staged.files), this,
        [this](bool ok, const QString& reason) {
            // A failure re-enables the sheet and keeps the typed text. On success the earlier
            // error is cleared, Sent is reported and the sheet closes.
            if (!ok) {
                showProblem(QStringLiteral("The message was not handed to the mail program. ") + reason);
                return;
            }
            m_lastError.clear();
            answer(MailComposeResult::Sent, {});
            close();
        },
        removeStaged);
}

void MailComposeViewController::cancel() {
    // Reports Failed with the last error if an attempt failed before, otherwise Cancelled; answer
    // does nothing if the caller was already told.
    answer(m_lastError.isEmpty() ? MailComposeResult::Cancelled : MailComposeResult::Failed, m_lastError);
    close();
}

void MailComposeViewController::showProblem(const QString& text) {
    // The error is stored before the label check, so cancel and the destructor report it even when
    // no view was loaded.
    m_lastError = text;
    setSending(false);
    if (!m_status)
        return;
    m_status->setText(text);
    m_status->show();
}

void MailComposeViewController::setSending(bool sending) {
    m_sending = sending;
    // Until the mail program has answered (or kept the message past the grace time) the
    // message cannot be cancelled under it.
    if (m_send)
        m_send->setEnabled(!sending);
    if (m_cancel)
        m_cancel->setEnabled(!sending);
    // The label serves as a grey progress note while sending and as red error text otherwise.
    // Leaving the sending state hides it, which is why showProblem sets the text only after
    // calling this.
    if (m_status && sending) {
        m_status->setText(QStringLiteral("Sending…"));
        m_status->setTextColor(ui::Color::secondaryText());
        m_status->show();
    } else if (m_status) {
        m_status->setTextColor(ui::Color::destructive());
        m_status->hide();
    }
}

void MailComposeViewController::answer(MailComposeResult result, const QString& error) {
    // std::exchange empties m_finished before the call, so the caller hears at most once, for
    // example when the destructor runs after cancel.
    if (auto finished = std::exchange(m_finished, {}))
        finished(result, error);
}

void MailComposeViewController::close() {
    // The navigation controller wrapping the sheet is what was presented, so that is what gets
    // dismissed. Nothing happens when it is not presented.
    ui::ViewController* shown =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    if (shown->presentingViewController())
        shown->dismissViewControllerAnimated(true);
}

} // namespace mail
