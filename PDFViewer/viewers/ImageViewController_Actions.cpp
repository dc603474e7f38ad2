// The actions menu and delete of the image viewer.
#include "viewers/ImageViewController.h"

#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "imaging/ImageDecoder.h"
#include "imaging/ImagePrefetcher.h"
#include "mail/MailComposer.h"
#include "photos/PhotoAlbum.h"
#include "print/PrintController.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/PagingScrollView.h"
#include "ui/Pasteboard.h"

#include <QFile>

// Shows the four actions in a sheet, and the order of the titles is the order of the cases in
// actionSheetClickedButtonAtIndex. The sheet is kept in actionImport so the shared delegate
// callback can tell it from the delete sheet. With no sender button it opens over the whole view.
void ImageViewController::importBtnClicked(ui::BarButtonItem* sender) {
    auto* sheet = new ui::ActionSheet(QStringLiteral("Actions"), this, QStringLiteral("Cancel"), QString(),
                                      {QStringLiteral("Email Photo"), QStringLiteral("Save to Clipboard"),
                                       QStringLiteral("Save to Photo Album"), QStringLiteral("Print")});
    actionImport = sheet;
    if (sender)
        sheet->showFromBarButtonItem(sender, true);
    else
        sheet->showInView(view());
}

// An empty folder gets no sheet. The sheet is anchored to the button only on a pad with a sender;
// otherwise it rises over the view. Its single destructive button is what deleteCurrentImage
// answers to.
void ImageViewController::deleteImageClicked(ui::BarButtonItem* sender) {
    if (arrImgCount.isEmpty())
        return;
    auto* sheet =
        new ui::ActionSheet(QString(), this, QStringLiteral("Cancel"), QStringLiteral("Delete Photo"), {});
    actionImgDelete = sheet;
    if (fnd::Device::isPad() && sender)
        sheet->showFromBarButtonItem(sender, true);
    else
        sheet->showInView(view());
}

void ImageViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int index) {
    if (!sheet)
        return;
    // Both sheets report here, told apart by the pointers kept when they were shown; on the delete
    // sheet only the destructive button acts.
    if (sheet == actionImgDelete) {
        if (index == sheet->destructiveButtonIndex())
            deleteCurrentImage();
        return;
    }
    // A sheet other than the current actions sheet, its Cancel button, or a folder emptied
    // meanwhile does nothing.
    if (sheet != actionImport || index == sheet->cancelButtonIndex() || arrImgCount.isEmpty())
        return;
    switch (index) {
    case 0:
        emailPhoto();
        break;
    case 1:
        saveToClipboard();
        break;
    case 2:
        saveToPhotoAlbum();
        break;
    case 3:
        printPhoto();
        break;
    default:
        break;
    }
}

// --- Delete -------------------------------------------------------------------------------

void ImageViewController::deleteCurrentImage() {
    if (arrImgCount.isEmpty())
        return;
    const QString path = currentImagePath();
    QFile file(path);
    // Only the file shown goes; a failure keeps it in the list and says why.
    if (!file.remove()) {
        fnd::Log::error(QStringLiteral("error%1").arg(file.errorString()));
        auto* alert =
            new ui::AlertView(QStringLiteral("Error."),
                              QStringLiteral("The photo could not be deleted: %1").arg(file.errorString()),
                              nullptr, QStringLiteral("OK"), {});
        alert->show();
        return;
    }
    // The picture is taken before the list changes, so the transition runs from the deleted photo
    // to the one that takes its place.
    const QPixmap before = ui::LayerTransition::picture(pagingScrollView);
    // The prefetcher drops what it holds for the path before the indexes shift.
    m_prefetcher->forget(path);
    arrImgCount.removeAt(imgTag);
    refreshImageAfterDelete();
    addTransition({QStringLiteral("rippleEffect"), QString::fromLatin1(ui::LayerTransition::kFromBottom), 1.5,
                   QString::fromLatin1(ui::LayerTransition::kLinear), QStringLiteral("kCATransitionReveal")},
                  before);
}

// With the list empty the viewer leaves. Otherwise the index is kept in range: of five photos,
// deleting the last (imgTag 4) leaves four and imgTag becomes 3, while deleting a middle one keeps
// imgTag, which now names the photo after it.
void ImageViewController::refreshImageAfterDelete() {
    if (arrImgCount.isEmpty()) {
        BackClicked();
        return;
    }
    isfirst = true;
    isRefresh = true;
    if (imgTag > arrImgCount.size() - 1)
        imgTag = int(arrImgCount.size()) - 1;
    // The pager's content shrinks to the new count before the pages are tiled again.
    pagingScrollView->setContentSize(contentSizeForPagingScrollView());
    tilePages();
    updateButtons();
}

// --- Actions ------------------------------------------------------------------------------

void ImageViewController::emailPhoto() {
    mail::MailComposer& composer = mail::MailComposer::shared();
    // When the composer cannot send, the action does nothing.
    if (!composer.canSendMail())
        return;
    const QString path = currentImagePath();
    mail::MailMessage message;
    message.subject = QStringLiteral("Photo From Strongbin");
    // The type is built from the extension, so photo.png goes as application/png, attached under
    // its file name.
    message.attachments << mail::MailAttachment{
        imaging::ImageDecoder::readBytes(path),
        QStringLiteral("application/%1").arg(fnd::FileOps::pathExtension(path)),
        fnd::FileOps::lastPathComponent(path)};
    // Only a failed send is noted, and only in the log.
    composer.compose(message, [](mail::MailComposeResult result, const QString& error) {
        if (result == mail::MailComposeResult::Failed)
            fnd::Log::error(QStringLiteral("mail: %1").arg(error));
    });
}

void ImageViewController::saveToClipboard() {
    // Labelled as JPEG whatever the format, as the pasteboard type has always been.
    ui::Pasteboard::generalPasteboard().setDataForPasteboardType(
        imaging::ImageDecoder::readBytes(currentImagePath()), QStringLiteral("public.jpeg"));
}

void ImageViewController::saveToPhotoAlbum() {
    // Only one save or print runs at a time; a request while one is busy is dropped.
    if (m_busyAction != BusyAction::None)
        return;
    const QString path = currentImagePath();
    // Decoded at full size and written on a worker. Leaving the screen does not stop the write
    // (it is never half done); its outcome then goes to the log alone.
    struct Saved {
        bool ok = false;
        QString error;
    };
    startBusy(BusyAction::Save);
    // The worker never looks at its cancel flag, so dropBusyAction does not stop a save; a decode
    // error or an album error reaches the log only.
    m_actionTask = fnd::BackgroundTask::start<Saved>(
        this,
        [path](const std::atomic_bool&) {
            const imaging::DecodedImage decoded = imaging::ImageDecoder::decode(path, 0);
            Saved saved;
            if (!decoded.isValid()) {
                saved.error = decoded.error;
                return saved;
            }
            saved.ok = photos::PhotoAlbum::saveImage(decoded.image, fnd::FileOps::lastPathComponent(path),
                                                     nullptr, &saved.error);
            return saved;
        },
        [this](Saved saved) {
            if (!saved.ok)
                fnd::Log::error(QStringLiteral("photo album: %1").arg(saved.error));
            endBusy();
        });
}

void ImageViewController::printPhoto() {
    if (m_busyAction != BusyAction::None)
        return;
    const QString path = currentImagePath();
    // The full picture is decoded on a worker; the print panel opens once it has come.
    startBusy(BusyAction::Print);
    // Here the cancel flag is handed to the decoder, and dropBusyAction cancels this task for a
    // print.
    m_actionTask = fnd::BackgroundTask::start<imaging::DecodedImage>(
        this,
        [path](const std::atomic_bool& cancelled) {
            return imaging::ImageDecoder::decode(path, 0, &cancelled);
        },
        [this](imaging::DecodedImage decoded) {
            // The busy panel goes before either the error alert or the print panel appears.
            endBusy();
            // A picture that cannot be read is not sent to the printer; the reason is said.
            if (!decoded.isValid()) {
                showPrintError(decoded.error);
                return;
            }
            presentPrinter(std::move(decoded.image));
        });
}

void ImageViewController::showPrintError(const QString& reason) {
    (new ui::AlertView(QStringLiteral("Error."),
                       QStringLiteral("An error occured while printing: %1").arg(reason), nullptr,
                       QStringLiteral("OK"), {}))
        ->show();
}

// The busy state is set even without an app delegate, so the guards in saveToPhotoAlbum and
// printPhoto still hold; only the panel needs the delegate.
void ImageViewController::startBusy(BusyAction action) {
    m_busyAction = action;
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view(), QString());
}

// Once dropBusyAction has ended the busy state, a later completion returns here at once instead of
// releasing the panel twice.
void ImageViewController::endBusy() {
    if (m_busyAction == BusyAction::None)
        return;
    m_busyAction = BusyAction::None;
    m_busy.release();
}

// A save is left to finish; its completion then finds the busy state already cleared.
void ImageViewController::dropBusyAction() {
    // A print asked for on a screen that has gone opens nothing.
    if (m_busyAction == BusyAction::Print)
        m_actionTask.cancel();
    endBusy();
}

void ImageViewController::presentPrinter(QImage image) {
    print::PrintController& printer = print::PrintController::sharedPrintController();
    printer.printInfo = {print::PrintInfo::OutputType::General, QStringLiteral("New Ticket")};
    printer.printingItem = std::move(image);
    // An unfinished print shows an alert only when it carries a reason.
    const auto completion = [](bool completed, const QString& error) {
        if (completed || error.isEmpty())
            return;
        showPrintError(error);
    };
    // On a pad the print panel hangs from the actions button.
    if (fnd::Device::isPad())
        printer.presentFromBarButtonItem(btnAction, true, completion);
    else
        printer.presentAnimated(true, completion);
}

// Waits for the current action's worker, whether a save or a print.
void ImageViewController::finishActions() {
    m_actionTask.waitForFinished();
}
