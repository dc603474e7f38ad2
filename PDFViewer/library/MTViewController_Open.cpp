#include "common/Names.h"
#include "library/MTViewController.h"

#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"
#include "library/DocumentOpener.h"
#include "library/PdfPasswordBox.h"
#include "library/RecentFileViewController.h"
#include "pdf/PdfViewDocument.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "viewers/ImageViewController.h"

#include <QFileInfo>

using fnd::FileOps;
using fnd::Paths;

namespace {

bool isImageExtension(const QString& ext) {
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("tiff")};
    return images.contains(ext);
}

bool isArchiveExtension(const QString& ext) {
    return ext == QLatin1String("zip") || ext == QLatin1String("rar") || ext == QLatin1String("cbr");
}

} // namespace

// A tap on a row outside edit mode opens what the row stands for.
void MTViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    if (isEditing) {
        selectRowInEditMode(ip);
        return;
    }
    const QList<FileEntry>& entries = ip.section == 0 ? arrDictFolder : arrDictFiles;
    if (ip.row < 0 || ip.row >= entries.size())
        return;
    const QString path = FileOps::appendingPathComponent(currentPath, entries.at(ip.row).filename);
    table->deselectRowAtIndexPath(ip, true);

    if (ip.section == 0) {
        auto* nav = navigationController();
        if (!nav)
            return;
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
        if (!info.isDir() || !info.isReadable() || !info.isExecutable())
            return;
        auto list = std::make_unique<MTViewController>();
        list->setCurrentPath(path);
        nav->pushViewController(std::move(list), true);
        return;
    }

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
        if (ext == QLatin1String("zip"))
            zipAlert = alert;
        else
            alertRarFile = alert;
        alert->show();
        return;
    }

    if (appDelegate)
        appDelegate->addRecentFileinArray(path);
    if (isImageExtension(ext)) {
        openTheCustomImageView(strUnZip);
        return;
    }
    if (ext == QLatin1String("pdf")) {
        if (fnd::SettingsStore::standard().boolForKey(Setting::PDFVIEWER)) {
            ReadOtherFile(ip.row);
            return;
        }
        if (!appDelegate)
            return;
        if (appDelegate->isPdfLocked(path))
            ReadPDFfile(fileName);
        else if (appDelegate->myDocumentRef && appDelegate->myDocumentRef->needsPassword())
            showAlertPassoword();
        else
            DocumentOpener::showCannotOpen(path, DocumentOpener::CannotOpen::Damaged);
        return;
    }
    ReadOtherFile(ip.row);
}

// The image viewer gets every image of the folder in list order, positioned on the tapped one.
void MTViewController::openTheCustomImageView(const QString& path) {
    auto viewer = std::make_unique<ImageViewController>();
    const QString tapped = FileOps::lastPathComponent(path);
    for (const FileEntry& entry : arrDictFiles) {
        if (!isImageExtension(FileOps::pathExtension(entry.filename).toLower()) ||
            !QFileInfo(FileOps::appendingPathComponent(currentPath, entry.filename)).isFile())
            continue;
        if (entry.filename == tapped)
            viewer->imgTag = int(viewer->arrImgCount.size());
        viewer->arrImgCount << FileOps::appendingPathComponent(currentPath, entry.filename);
    }
    if (auto* nav = navigationController())
        nav->pushViewController(std::move(viewer), true);
}

DocumentOpener& MTViewController::documentOpener() {
    if (!m_documentOpener) {
        m_documentOpener = new DocumentOpener(*this);
        m_documentOpener->numberOfItems = [this](preview::QLPreviewController* c) {
            return numberOfPreviewItemsInPreviewController(c);
        };
        m_documentOpener->itemAtIndex = [this](preview::QLPreviewController* c, int index) {
            return previewControllerPreviewItemAtIndex(c, index);
        };
    }
    return *m_documentOpener;
}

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
    checkPassoword();
    if (field)
        field->resignFirstResponder();
    return true;
}
