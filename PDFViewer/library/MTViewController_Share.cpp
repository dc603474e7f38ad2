#include "library/MTViewController.h"

#include "common/LocalizedKey.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "library/DocumentOpener.h"
#include "library/FileImport.h"
#include "library/PrivateHandOver.h"
#include "mail/MailComposer.h"
#include "preview/DesktopHandoff.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using fnd::FileOps;
using fnd::Paths;

namespace {
// As a tap on the private folder's row: its password first where one is set; the file then
// opens in the list that holds it.
void openInPrivateFolder(MTViewController& root, const QString& path) {
    if (!root.table())
        return;
    PrivateHandOver::remember(path);
    if (root.inEditMode())
        root.Editing();
    root.getAlltheFilesAndFolderFromDirectory();
    for (int row = 0; row < root.folderEntries().size(); ++row)
        if (Paths::isSame(
                FileOps::appendingPathComponent(root.folderPath(), root.folderEntries().at(row).filename),
                Paths::privateFolder())) {
            root.tableViewDidSelectRowAtIndexPath(root.table(), {0, row});
            return;
        }
}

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
    // The files are read when the message is sent, off the GUI thread.
    mail::MailMessage message;
    for (const QString& path : paths) {
        const QString name = FileOps::lastPathComponent(path);
        message.attachments << mail::MailAttachment{{}, attachmentType(name), name, path};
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
    QPointer<MTViewController> self(this);
    sheet->onClick = [self, file = *path](ui::ActionSheet* s, int index) {
        if (index == s->cancelButtonIndex() || !self)
            return;
        // The desktop's opener answers once it has run: a failure is told with its reason.
        preview::DesktopHandoff::open(file, self, [file](bool ok, const QString& reason) {
            if (ok)
                return;
            (new ui::AlertView(key("openwith_failed_title"),
                               key("openwith_failed_message").arg(FileOps::lastPathComponent(file), reason),
                               nullptr, QStringLiteral("OK"), {}))
                ->show();
        });
    };
    m_openInMenu = sheet;
    if (anchor)
        sheet->showFromBarButtonItem(anchor, true);
    else
        sheet->showInView(view());
}

// --- Files handed over by other applications ---

bool MTViewController::openOtherAppFile(const QUrl& url) {
    const QString source = url.toLocalFile();
    const QPointer<MTViewController> self(this);
    MTAppDelegate* app = appDelegate ? appDelegate : MTAppDelegate::shared();
    // What the user sees of it waits for the passcode lock to go; without a lock, at once.
    const auto whenUnlocked = [self, app](std::function<void()> fn) {
        if (app)
            app->whenUnlocked(self, std::move(fn));
        else
            fn();
    };
    // A file of the private folder is not copied out of it: it opens there, behind the
    // folder's password as a tap would.
    if (FileOps::isInside(Paths::privateFolder(), source) && QFileInfo(source).isFile()) {
        // A link from elsewhere opens the file it points at, named from the folder's own path.
        const QString inside = FileOps::appendingPathComponent(
            Paths::privateFolder(),
            QDir(FileOps::canonical(Paths::privateFolder())).relativeFilePath(FileOps::canonical(source)));
        whenUnlocked([self, inside] {
            if (self)
                openInPrivateFolder(*self, inside);
        });
        return true;
    }
    const auto tell = [](const FileImport::Result& result) {
        const QString title = key(result.ok ? "file_import_alert_title" : "file_import_failed_title");
        const QString message = result.ok
                                    ? key("file_import_alert_message")
                                    : key("file_import_failed_message") + QStringLiteral("\n") + result.error;
        (new ui::AlertView(title, message, nullptr, QStringLiteral("Ok"), {}))->show();
    };
    if (const QString problem = FileImport::problemWith(source); !problem.isEmpty()) {
        whenUnlocked([tell, problem] { tell({false, {}, problem}); });
        return false;
    }
    // The copy runs on a worker; a large one behind the busy panel, unless the lock is up.
    const bool busy = QFileInfo(source).size() >= FileImport::kLargeFile && app && !app->isLocked();
    DisplayHold hold =
        busy ? app->holdActivityIndicator(app->window.get(), QStringLiteral("Importing")) : DisplayHold();
    FileImport::start(source, Paths::importedDocs(), this,
                      [self, hold, tell, whenUnlocked](const FileImport::Result& result) mutable {
                          hold.release();
                          if (self->isViewLoaded() && self->isOnScreen())
                              self->getAlltheFilesAndFolderFromDirectory();
                          whenUnlocked([self, result, tell] {
                              if (self && result.ok)
                                  self->openReceivedFile(QString(), result.storedAs);
                              tell(result);
                          });
                      });
    return true;
}

void MTViewController::openReceivedFile(const QString&, const QString& copy) {
    fileName = strUnZip = copy;
    if (FileOps::pathExtension(copy) == QLatin1String("pdf")) {
        QPointer<MTViewController> self(this);
        // The library's rule: the viewer, the password box for a locked file, or the reason
        // a damaged one cannot be opened.
        fnd::RunLoop::after(this, 0.1, [self, copy] {
            if (self && self->documentOpener().openPdf(copy) == DocumentOpener::Opened::PasswordBox) {
                self->encryptView = self->m_documentOpener->passwordBox();
                self->passwordTxtField = self->encryptView->passwordTxtField;
            }
        });
        return;
    }
    documentOpener().previewFile(copy);
}

ui::ActionSheet* MTViewController::openInMenu() const {
    return m_openInMenu;
}
