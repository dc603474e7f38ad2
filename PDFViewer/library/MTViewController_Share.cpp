#include "library/MTViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "library/DocumentOpener.h"
#include "mail/MailComposer.h"
#include "preview/DesktopHandoff.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using fnd::FileOps;
using fnd::Paths;

namespace {
constexpr double kMailLimitMB = 25.0;
constexpr double kBytesPerMB = 1048576.0;

double sizeInMB(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? double(info.size()) / kBytesPerMB : 0.0;
}

// The attachment type is "application/" followed by the extension as it stands.
QString attachmentType(const QString& name) {
    return QStringLiteral("application/") + FileOps::pathExtension(name);
}
} // namespace

// --- E-mail ---

QStringList MTViewController::mailAttachmentPaths() const {
    if (TempZipFile && !TempZipPath.isEmpty())
        return {TempZipPath};
    QStringList paths;
    for (const QString& name : arrTemp)
        if (const auto path = FileOps::childPath(currentPath, name); path && QFileInfo(*path).isFile())
            paths << *path;
    return paths;
}

void MTViewController::EmalBtnClicked() {
    const QStringList paths = mailAttachmentPaths();
    if (paths.isEmpty()) {
        deleteTempfile();
        TempZipFile = false;
        return;
    }
    double total = 0;
    for (const QString& path : paths) {
        total += sizeInMB(path);
        if (total > kMailLimitMB) {
            auto* alert = new ui::AlertView(QStringLiteral("Attention!"),
                                            QStringLiteral("Email size must be less than 25 MB."), nullptr,
                                            QStringLiteral("Ok"), {});
            alert->show();
            deleteTempfile();
            TempZipFile = false;
            return;
        }
    }
    if (isEditing)
        Editing();

    mail::MailComposer& composer = mail::MailComposer::shared();
    if (!composer.canSendMail()) {
        deleteTempfile();
        TempZipFile = false;
        return;
    }
    mail::MailMessage message;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fnd::Log::error(QStringLiteral("error"));
            continue; // an unreadable file is left out; the others still go
        }
        const QString name = FileOps::lastPathComponent(path);
        message.attachments << mail::MailAttachment{file.readAll(), attachmentType(name), name};
    }
    arrTemp.clear();
    QPointer<MTViewController> self(this);
    composer.compose(message, [self](mail::MailComposeResult result, const QString& error) {
        if (self)
            self->mailComposeControllerDidFinishWithResult(result, error);
    });
}

void MTViewController::mailComposeControllerDidFinishWithResult(mail::MailComposeResult,
                                                                const QString& error) {
    if (!error.isEmpty())
        fnd::Log::error(QStringLiteral("%1 -  %2").arg(QStringLiteral("error"), error));
    deleteTempfile();
    TempZipFile = false;
    changeView();
}

// The archive of a mailed folder is complete: it goes out as the mail's one attachment.
void MTViewController::mailTempZipFile(const QString&) {
    EmalBtnClicked();
}

// --- Open in another application ---

void MTViewController::openDocinOtherApp(ui::BarButtonItem* anchor) {
    if (arrTemp.isEmpty())
        return;
    const auto path = FileOps::childPath(currentPath, arrTemp.first());
    if (!path || !QFileInfo(*path).isFile())
        return;
    // Nothing leaves the application until the user picks the choice in the menu.
    auto* sheet = new ui::ActionSheet(QString(), nullptr, QStringLiteral("Cancel"), {},
                                      {QStringLiteral("Open With…")}, this);
    sheet->onClick = [file = *path](ui::ActionSheet* s, int index) {
        if (index != s->cancelButtonIndex())
            preview::DesktopHandoff::open(file);
    };
    m_openInMenu = sheet;
    if (anchor)
        sheet->showFromBarButtonItem(anchor, true);
    else
        sheet->showInView(view());
}

// --- Files handed over by other applications ---

void MTViewController::openReceivedFile(const QString& received, const QString& copy) {
    // Only the hand-over copy inside the inbox is ever removed.
    if (FileOps::isStrictlyInside(Paths::inbox(), received))
        QFile::remove(received);
    fileName = strUnZip = copy;
    if (FileOps::pathExtension(copy) == QLatin1String("pdf")) {
        QPointer<MTViewController> self(this);
        fnd::RunLoop::after(this, 0.1, [self, copy] {
            if (!self)
                return;
            MTAppDelegate* app = self->appDelegate ? self->appDelegate : MTAppDelegate::shared();
            if (app && app->isPdfLocked(copy))
                self->documentOpener().readPdfFile(copy);
            else
                self->showAlertPassoword();
        });
        return;
    }
    documentOpener().previewFile(copy);
}

ui::ActionSheet* MTViewController::openInMenu() const {
    return m_openInMenu;
}
