#include "common/Names.h"
#include "library/MTViewController.h"
#include "shared/NamePromptFlow.h"
#include "shared/PasteFlow.h"

#include "archive/EntryPath.h"
#include "archive/RarReader.h"
#include "archive/ZipTool.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "shared/AddNewFolderViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

#include <QDir>
#include <functional>

using fnd::FileOps;

namespace {
const QString kBusyTag = QStringLiteral("archive");

// Archives made for mail live here, outside the library, one private folder each.
QString mailRoot() {
    return FileOps::appendingPathComponent(fnd::Paths::tmp(), QStringLiteral("Mail"));
}

void showAlert(MTViewController& list, const QString& message) {
    list.showAlertAndWithMessage(fnd::Localized::string(QStringLiteral("alert_Attention")), message);
}

// The end of every archive operation: the listing shows the result, the busy panel goes,
// and a failure is told once the panel is gone.
void finish(MTViewController& list, const arc::ArchiveResult& result) {
    if (list.isViewLoaded())
        list.getAlltheFilesAndFolderFromDirectory();
    list.hideIndicator();
    if (!result.ok && !result.cancelled)
        showAlert(list, result.error);
}

// Shows the busy panel, lets the run loop turn once so that it is drawn, then does the work
// on the main thread. The archive code reports every failure in its result (it throws
// nothing), and each piece of work ends in `finish` or hides the panel itself.
// Answers false when another archive operation of the list is still waiting.
bool runBusy(MTViewController& list, const QString& title, std::function<void()> work) {
    if (fnd::RunLoop::isPending(&list, kBusyTag))
        return false; // one archive operation of a list at a time
    list.showIndicator(title);
    fnd::RunLoop::after(&list, 0, std::move(work), kBusyTag);
    return true;
}
} // namespace

void MTViewController::giveUpMailArchive() {
    deleteTempfile();
    TempZipFile = false;
}

void MTViewController::ZipbtnClicked() {
    if (arrTemp.isEmpty()) {
        if (TempZipFile)
            giveUpMailArchive();
        return; // nothing selected: nothing to pack
    }

    if (TempZipFile) {
        // A folder being mailed is packed at once under its own name; only this list acts
        // on the post, and mail takes the archive once the panel is gone. Without an
        // archive the mail is given up, so the flag never outlives this zip.
        const QString folder = ZipfileName;
        const bool started = runBusy(*this, QStringLiteral("Creating Zip"), [this, folder] {
            fnd::NotificationCenter::defaultCenter().post(Notice::ADDZIPFILE, folder);
            hideIndicator();
            if (TempZipFile && !TempZipPath.isEmpty())
                mailTempZipFile(TempZipPath);
            else
                giveUpMailArchive();
        });
        if (!started)
            giveUpMailArchive();
        return;
    }

    auto* nav = navigationController();
    if (!objAddNewFolder || !nav)
        return;
    NamePromptFlow::startZipName(nav, *objAddNewFolder, currentPath, arrTemp, this);
}

// The prompt has shown "Creating Zip" and let it appear; the archive is written during
// this call.
void MTViewController::makingZipfile(const QString& name) {
    const QStringList names = PasteFlow::pending();
    if (names.isEmpty()) {
        hideIndicator();
        return;
    }
    // The archive goes into this folder and nowhere else.
    const auto archive =
        FileOps::childPath(currentPath, FileOps::appendingPathExtension(name, QStringLiteral("zip")));
    if (!archive) {
        hideIndicator();
        showAlert(*this, QStringLiteral("Please make sure the file name does not contain slashes \"/\"."));
        return;
    }
    const arc::ArchiveResult result = arc::ZipTool::zipItems(currentPath, names, *archive);
    finish(*this, result);
    // Made, but without some of what was selected: say what was left out.
    if (result.ok && !result.skipped.isEmpty())
        (new ui::AlertView(fnd::Localized::string(QStringLiteral("zip_skipped_title")),
                           fnd::Localized::string(QStringLiteral("zip_skipped_message")) + QLatin1Char('\n') +
                               result.skipped.join(QLatin1Char('\n')),
                           nullptr, QStringLiteral("Ok"), {}))
            ->show();
}

// Only the list that is mailing a folder builds the archive; every other list ignores the post.
void MTViewController::addZipFile(const QString& name) {
    if (!TempZipFile)
        return;
    deleteTempfile();
    QString archive;
    const arc::ArchiveResult result = arc::ZipTool::zipForAttachment(currentPath, name, mailRoot(), &archive);
    if (result.ok)
        TempZipPath = archive;
    else
        TempZipFile = false; // nothing to mail
    finish(*this, result);
}

void MTViewController::deleteTempfile() {
    if (TempZipPath.isEmpty())
        return;
    // The archive sits alone in the folder made for it; that folder and nothing else goes.
    const QString folder = FileOps::deletingLastPathComponent(TempZipPath);
    if (FileOps::isStrictlyInside(mailRoot(), folder))
        FileOps::removeRecursively(folder);
    TempZipPath.clear();
}

void MTViewController::UnZipBtnClicked() {
    const QString archive = strUnZip;
    if (archive.isEmpty())
        return;
    runBusy(*this, QStringLiteral("Expanding Zip"), [this, archive] {
        QString folder;
        const arc::ArchiveResult result = arc::ZipTool::unzipBeside(archive, &folder);
        // A damaged archive that gave nothing leaves no empty folder behind.
        if (!result.ok && !folder.isEmpty() && FileOps::entryCount(folder) == 0)
            QDir().rmdir(folder);
        finish(*this, result);
    });
}

void MTViewController::decompressRarFile(const QString& path) {
    if (path.isEmpty())
        return;
    const QString archiveName = FileOps::lastPathComponent(path);
    runBusy(*this, QStringLiteral("Unarchiving %1").arg(archiveName), [this, path, archiveName] {
        arc::ArchiveResult result;
        // The folder is made at once, so it stays, empty, when the archive cannot be read.
        const QString destination =
            arc::EntryPath::uniqueDestination(FileOps::appendingPathComponent(currentPath, archiveName));
        arc::RarReader reader;
        if (!QDir().mkpath(destination))
            result.fail(arc::archiveText("The folder \"%1\" could not be created.")
                            .arg(FileOps::lastPathComponent(destination)));
        else if (!reader.open(path))
            result.fail(reader.errorString());
        else
            result = reader.extractAll(destination);
        finish(*this, result);
    });
}
