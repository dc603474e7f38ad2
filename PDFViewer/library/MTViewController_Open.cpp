/*
 * Handles row taps and the opening of documents. A folder tap pushes the private-folder password
 * gate, the recent-files list or a new list for that folder. A file tap either asks whether to
 * unarchive a zip, rar or cbr file, or passes every file path of the folder and the tapped row to
 * a DocumentOpener that is created on first use. The opener is wired back to this list for preview
 * counts and URLs, and any password box it shows is mirrored into encryptView and
 * passwordTxtField.
 */
#include "common/Names.h"
#include "library/MTViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/DocumentOpener.h"
#include "library/RecentFileViewController.h"
#include "pdf/PdfViewDocument.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "shared/PdfPasswordBox.h"
#include "shell/MTAppDelegate.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "viewers/ImageViewController.h"

#include <QFileInfo>

using fnd::FileOps;
using fnd::Paths;

namespace {

bool isArchiveExtension(const QString& ext) {
    return ext == QLatin1String("zip") || ext == QLatin1String("rar") || ext == QLatin1String("cbr");
}

} // namespace

// A tap on a row outside edit mode opens what the row stands for.
void MTViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    // In edit mode a tap selects the row instead of opening it.
    if (isEditing) {
        selectRowInEditMode(ip);
        return;
    }
    const QList<FileEntry>& entries = ip.section == 0 ? arrDictFolder : arrDictFiles;
    // A row outside its list is ignored.
    if (ip.row < 0 || ip.row >= entries.size())
        return;
    const QString path = FileOps::appendingPathComponent(currentPath, entries.at(ip.row).filename);
    table->deselectRowAtIndexPath(ip, true);

    if (ip.section == 0) {
        auto* nav = navigationController();
        if (!nav)
            return;
        // The private folder is gated only when a password is set; without one it opens like any
        // other folder.
        if (Paths::isSame(path, Paths::privateFolder()) && appDelegate && appDelegate->checkHasPassword()) {
            auto gate = std::make_unique<PrivateEnterPassWordViewController>();
            gate->setPrivatePasswordType(0);
            nav->pushViewController(std::move(gate), true);
            return;
        }
        if (Paths::isSame(path, Paths::recents())) {
            nav->pushViewController(std::make_unique<RecentFileViewController>(), true);
            return;
        }
        const QFileInfo info(path);
        // A folder that is missing, unreadable or not enterable is not pushed, and the tap does
        // nothing.
        if (!info.isDir() || !info.isReadable() || !info.isExecutable())
            return;
        auto list = std::make_unique<MTViewController>();
        list->setCurrentPath(path);
        nav->pushViewController(std::move(list), true);
        return;
    }

    // The tapped path is kept in fileName and strUnZip; ReadPDFfile reads fileName and
    // showAlertPassoword reads strUnZip.
    fileName = path;
    strUnZip = path;
    // Only regular files are opened: reading a pipe or a device would never end.
    if (!QFileInfo(path).isFile()) {
        DocumentOpener::showCannotOpen(path, DocumentOpener::CannotOpen::NotRegularFile);
        return;
    }
    const QString ext = FileOps::pathExtension(path).toLower();
    if (isArchiveExtension(ext)) {
        const QString message =
            QStringLiteral("Do you want to unarchive \"%1\"").arg(FileOps::lastPathComponent(path));
        auto* alert = new ui::AlertView(QStringLiteral("Unarchive"), message, this,
                                        fnd::Localized::string(QStringLiteral("alert_btnNo")),
                                        {fnd::Localized::string(QStringLiteral("alert_btnYes"))});
        // A zip prompt goes to zipAlert; rar and cbr prompts go to alertRarFile.
        if (ext == QLatin1String("zip"))
            zipAlert = alert;
        else
            alertRarFile = alert;
        alert->show();
        return;
    }

    // Recorded, then by the lower-cased extension: images, PDFs, everything else.
    if (documentOpener().openFile(folderFilePaths(), ip.row, DocumentOpener::Rules{}) ==
        DocumentOpener::Opened::PasswordBox) {
        // When the opener showed a password box, the list keeps the box and its field.
        encryptView = m_documentOpener->passwordBox();
        passwordTxtField = encryptView->passwordTxtField;
    }
}

QStringList MTViewController::folderFilePaths() const {
    QStringList paths;
    for (const FileEntry& entry : arrDictFiles)
        paths << FileOps::appendingPathComponent(currentPath, entry.filename);
    return paths;
}

// The image viewer gets every image of the folder in list order, positioned on the tapped one.
void MTViewController::openTheCustomImageView(const QString& path) {
    const QStringList paths = folderFilePaths();
    // A path not in the list gives index -1, which is passed on as is.
    documentOpener().openImageViewer(paths, int(paths.indexOf(path)), false);
}

DocumentOpener& MTViewController::documentOpener() {
    if (!m_documentOpener) {
        m_documentOpener = new DocumentOpener(*this);
        // The opener asks this list for the preview count and items, so both follow arrDictFiles.
        m_documentOpener->numberOfItems = [this](preview::QLPreviewController* c) {
            return numberOfPreviewItemsInPreviewController(c);
        };
        m_documentOpener->itemAtIndex = [this](preview::QLPreviewController* c, int index) {
            return previewControllerPreviewItemAtIndex(c, index);
        };
    }
    return *m_documentOpener;
}

// The argument is ignored; the file read is the one recorded by the last tap.
void MTViewController::ReadPDFfile(const QString&) {
    // The box's accepted password goes to the viewer inside the opener; a direct open has none.
    documentOpener().readPdfFile(fileName);
}

pdf::PdfViewDocument* MTViewController::document() const {
    return m_documentOpener ? m_documentOpener->document() : nullptr;
}

void MTViewController::ReadOtherFile(int index) {
    documentOpener().readOtherFile(index);
}

// The previewer pages through every file of the folder, in list order.
int MTViewController::numberOfPreviewItemsInPreviewController(preview::QLPreviewController*) const {
    return int(arrDictFiles.size());
}

QUrl MTViewController::previewControllerPreviewItemAtIndex(preview::QLPreviewController*, int index) const {
    // An index outside the file rows yields an empty URL.
    if (index < 0 || index >= arrDictFiles.size())
        return {};
    return QUrl::fromLocalFile(FileOps::appendingPathComponent(currentPath, arrDictFiles.at(index).filename));
}

void MTViewController::showAlertPassoword() {
    PdfPasswordBox* box = documentOpener().showPasswordBox(strUnZip);
    encryptView = box;
    passwordTxtField = box->passwordTxtField;
}

void MTViewController::checkPassoword() {
    documentOpener().checkPassword();
}

void MTViewController::popView() {
    if (m_documentOpener)
        m_documentOpener->closePasswordBox();
}

bool MTViewController::textFieldShouldReturn(ui::TextField* field) {
    // The return key submits the password, then dismisses the keyboard.
    checkPassoword();
    if (field)
        field->resignFirstResponder();
    return true;
}
