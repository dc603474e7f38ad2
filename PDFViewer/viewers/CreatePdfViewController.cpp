/*
 * Manages the list screen for the shared photo collection `appDelegate->arrPDFimage`. Rows are
 * built from that collection, edit mode removes or moves its entries, and a row tap pushes a
 * QuickLookViewController on one photo. Add opens an action sheet that leads either to a photo
 * picker (in a popover on a tablet, modal on a phone) or to the camera. Decoding and shrinking run
 * on background workers, and m_loading keeps the buttons disabled until the results are appended
 * on the GUI thread. Save pushes a SavePDFViewController, whose SAVEPDF notice comes back to
 * savePdf; savePdf writes the document on a thread-pool worker and reports through finishWriting,
 * and m_writing refuses a second save meanwhile.
 */
#include "viewers/CreatePdfViewController.h"
#include "common/LocalizedKey.h"
#include "common/ScreenHelpers.h"

#include "common/Names.h"
#include "common/ThemePalette.h"
#include "foundation/Background.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/SettingsStore.h"
#include "imaging/ImageOrientationFixer.h"
#include "pdf/PhotoPdfWriter.h"
#include "photos/PhotoAlbum.h"
#include "shared/LocationErorViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "ui/TextField.h"
#include "viewers/QuickLookViewController.h"
#include "viewers/SavePDFViewController.h"
#include "widgets/CameraPicker.h"
#include "widgets/PhotoAccess.h"
#include "widgets/PhotoPicker.h"
#include "widgets/ToastCenter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QResizeEvent>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

using fnd::Localized;

namespace {
// Photos arrive at the size of the screen, whichever way the device is held.
QSize fullScreenBounds() {
    // The longer screen side is used for both dimensions. A 768×1024 screen gives 1024×1024, so
    // the bound is the same in either orientation.
    const QSize screen = fnd::Device::screenSize();
    const int edge = std::max(screen.width(), screen.height());
    return {edge, edge};
}

// Encodes the whole image to PNG in memory only to count its bytes; the bytes are dropped, and the
// count only feeds the size threshold in cameraTargetSize.
qint64 pngSize(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.size();
}

// Fills the %1 in creatorEntry.
const QString kBundleIdentifier = QStringLiteral("org.pagewick.Pagewick");

// What a worker made of the picked photos.
struct PickedPhotos {
    // Decoded photos in the order their paths were picked, with the unreadable ones left out.
    QList<pdf::PdfPhoto> photos;
    QStringList unreadable; // file names
};
} // namespace

CreatePdfViewController::CreatePdfViewController(QObject* parent) : ui::ViewController(parent) {}

// A popover still shown when the controller goes is closed without animation, before the popover
// member itself is destroyed.
CreatePdfViewController::~CreatePdfViewController() {
    if (popover)
        popover->dismissPopoverAnimated(false);
}

// Shots whose PNG encoding is at most kLargeShotBytes keep their size. Larger ones have each side
// scaled by kLargeShotScale and truncated, so a 3000×2000 shot over the limit becomes 900×600.
QSize CreatePdfViewController::cameraTargetSize(const QSize& shot, qint64 pngBytes) {
    if (pngBytes <= kLargeShotBytes)
        return shot;
    return {int(shot.width() * kLargeShotScale), int(shot.height() * kLargeShotScale)};
}

// Portrait page in points is 768×1024 on a tablet and 320×480 otherwise. Landscape swaps the
// sides, giving for example 480×320 on a phone.
QSizeF CreatePdfViewController::pageSize(bool landscape) {
    const QSizeF portrait = fnd::Device::isPad() ? QSizeF(768, 1024) : QSizeF(320, 480);
    return landscape ? portrait.transposed() : portrait;
}

QString CreatePdfViewController::creatorEntry() {
    return QStringLiteral("Create With %1").arg(kBundleIdentifier);
}

// --- Screen ---

void CreatePdfViewController::loadView() {
    // table starts null, so tblPDFimages stays null if the helper leaves it unset. It is held in a
    // QPointer so later calls can test whether it is still alive.
    ui::TableView* table = nullptr;
    setView(ScreenHelpers::plainTableView(table, this, this, kRowHeight, this));
    tblPDFimages = table;
}

void CreatePdfViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    QPointer<CreatePdfViewController> self(this);
    // The observer captures a QPointer, so a SAVEPDF notice that arrives after this controller is
    // destroyed does nothing. The token is kept in m_savePdfObserver.
    m_savePdfObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        Notice::SAVEPDF, [self](const fnd::Notification& n) {
            if (self)
                self->savePdf(n);
        });
    // Kept hidden; only the camera completion on a phone resizes it, to the latest photo's size.
    tempImageView = new ui::ImageView({}, view());
    tempImageView->hide();

    btnSave = new ui::BarButtonItem(key("Save"), ui::BarButtonItem::Style::Bordered, this);
    btnSave->onTap = [this](ui::BarButtonItem*) { saveBtnClicked(); };
    btnEdit = new ui::BarButtonItem(key("Edit"), ui::BarButtonItem::Style::Bordered, this);
    btnEdit->onTap = [this](ui::BarButtonItem*) { editing(); };
    btnAdd = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Add, this);
    btnAdd->onTap = [this](ui::BarButtonItem*) { btnAddClicked(); };
    // Listed left to right: save ends up at the right edge.
    navigationItem().setRightBarButtonItems({btnAdd.data(), btnEdit.data(), btnSave.data()});
    // Run once at load so Save and Edit start disabled while the collection is empty.
    updateButtons();
}

void CreatePdfViewController::viewWillAppear(bool) {
    // The delegate is fetched again and the rows are reloaded each time the screen appears,
    // because the collection is shared and may have changed while another screen was on top.
    appDelegate = MTAppDelegate::shared();
    showTitle();
    if (tblPDFimages)
        tblPDFimages->reloadData();
    updateButtons();
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->setToolbarHidden(true, false);
    }
}

// The name of the last document written: a name shows only once its document is there.
void CreatePdfViewController::showTitle() {
    // With no save yet the localized bar title is shown. After a document saved as "Trip", the
    // title reads Trip.pdf.
    setTitle(m_savedName.isEmpty() ? key("scan_bartitle") : m_savedName + QStringLiteral(".pdf"));
    // Beside three buttons on a phone the title has little room: it gives way to a short one.
    navigationItem().setShortTitle(m_savedName.isEmpty() ? key("scan_bartitle_short") : QString());
}

void CreatePdfViewController::viewWillDisappear(bool) {
    // Anything floating over this screen is closed as the screen leaves.
    if (popover && popover->isPopoverVisible())
        popover->dismissPopoverAnimated(true);
    if (actionSheet && actionSheet->isVisible())
        actionSheet->dismissWithClickedButtonIndexAnimated(0, false);
}

bool CreatePdfViewController::eventFilter(QObject* watched, QEvent* event) {
    // Rows are laid out for the table's width: build them again when it changes.
    if (watched == tblPDFimages && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Only a width change triggers a reload; a change of height alone leaves the row layout as
        // it is.
        if (resize->size().width() != resize->oldSize().width())
            tblPDFimages->reloadData();
    }
    // Passed on so the base class still handles the event.
    return ui::ViewController::eventFilter(watched, event);
}

// Add stays enabled on an empty list so the first photo can be added; only loading disables it.
void CreatePdfViewController::updateButtons() {
    // While picked photos are read the collection is about to change: nothing to save or edit yet.
    const bool any = appDelegate && !appDelegate->arrPDFimage.isEmpty() && !m_loading;
    if (btnSave)
        btnSave->setEnabled(any);
    if (btnEdit)
        btnEdit->setEnabled(any);
    if (btnAdd)
        btnAdd->setEnabled(!m_loading);
}

void CreatePdfViewController::goBack() {
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool CreatePdfViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Returns false while the ORIENTATION setting is true, which keeps the current orientation.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void CreatePdfViewController::willRotateToInterfaceOrientationDuration(fnd::Orientation, double) {
    // Rows depend on the table's width, so they are rebuilt here as well as on a width change in
    // eventFilter.
    if (tblPDFimages)
        tblPDFimages->reloadData();
}

// --- Rows ---

int CreatePdfViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    // Zero rows until the delegate is known.
    return appDelegate ? int(appDelegate->arrPDFimage.size()) : 0;
}

ui::TableViewCell* CreatePdfViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                           const ui::IndexPath& ip) {
    // A new cell is built for each row rather than reused, so its subviews start empty every time.
    // A row index outside the collection gets a bare cell.
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("cell"));
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
    if (!appDelegate || ip.row < 0 || ip.row >= appDelegate->arrPDFimage.size())
        return cell;
    const QImage& photo = appDelegate->arrPDFimage.at(ip.row).image;
    const int width = table->width();
    QWidget* content = cell->contentView();

    auto* separator = new ui::ImageView(ui::Image::named(QStringLiteral("rowseperator-iphone.png")), content);
    separator->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    // The separator runs from x = -30 to the table's right edge at y 60, two points above the
    // bottom of the 62-point row.
    separator->setGeometry(-30, 60, width + 30, 2);
    auto* thumbnail = new ui::ImageView(
        ui::Image(photo.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)), content);
    thumbnail->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    thumbnail->setGeometry(10, 10, 40, 40);

    // Rows are numbered from 1 in the current order, so the numbers follow moves and deletions
    // after a reload.
    auto* title = new ui::Label(QStringLiteral("New Image %1").arg(ip.row + 1), content);
    title->setGeometry(60, 9, width - 70, 30);
    title->setTextFont(ThemePalette::boldFont(18));
    auto* detail = new ui::Label(
        QStringLiteral("Dimension: %1 w X %2 h").arg(photo.width()).arg(photo.height()), content);
    detail->setGeometry(60, 30, 200, 30);
    detail->setTextFont(ThemePalette::detailFont());
    return cell;
}

void CreatePdfViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                               const ui::IndexPath& ip) {
    // Deselected first, so the highlight clears even when nothing is pushed.
    table->deselectRowAtIndexPath(ip, true);
    auto* nav = navigationController();
    // A push happens only while this list is on top, so a tap after another screen has been pushed
    // does nothing.
    if (!nav || !appDelegate || ip.row < 0 || ip.row >= appDelegate->arrPDFimage.size() ||
        nav->topViewController() != this)
        return;
    // A new quick-look screen replaces and destroys the previous one. That one is no longer on the
    // stack, because this list is on top.
    objQuick = std::make_unique<QuickLookViewController>();
    objQuick->index = ip.row;
    objQuick->OrignalImage = appDelegate->arrPDFimage.at(ip.row).image;
    nav->pushViewController(objQuick.get(), true);
}

// --- Editing ---

void CreatePdfViewController::editing() {
    // The controller's and the table's edit modes are toggled together. The Edit button's title
    // names what the next tap will do.
    if (isEditing()) {
        setEditingAnimated(false, true);
        if (tblPDFimages)
            tblPDFimages->setEditing(false, true);
        if (btnEdit)
            btnEdit->setTitle(key("Edit"));
        if (tblPDFimages)
            tblPDFimages->reloadData();
        return;
    }
    setEditingAnimated(true, true);
    if (tblPDFimages) {
        tblPDFimages->setEditing(true, true);
        tblPDFimages->reloadData();
    }
    if (btnEdit)
        btnEdit->setTitle(key("Done"));
}

void CreatePdfViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView* table,
                                                                           ui::EditingStyle style,
                                                                           const ui::IndexPath& ip) {
    // Only a deletion of an existing row is applied.
    if (style != ui::EditingStyle::Delete || !appDelegate || ip.row < 0 ||
        ip.row >= appDelegate->arrPDFimage.size())
        return;
    appDelegate->arrPDFimage.removeAt(ip.row);
    // The whole table is reloaded rather than one row removed, which also renumbers the "New
    // Image" titles.
    table->reloadData();
    // Deleting the last photo disables Save and Edit.
    updateButtons();
}

void CreatePdfViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView*,
                                                                     const ui::IndexPath& from,
                                                                     const ui::IndexPath& to) {
    if (!appDelegate)
        return;
    auto& photos = appDelegate->arrPDFimage;
    // Both indices must be in range. A move from 0 to 2 turns [A,B,C] into [B,C,A].
    if (from.row < 0 || from.row >= photos.size() || to.row < 0 || to.row >= photos.size())
        return;
    photos.move(from.row, to.row);
}

// --- Adding photos ---

void CreatePdfViewController::btnAddClicked() {
    if (popover && popover->isPopoverVisible())
        popover->dismissPopoverAnimated(false);
    // A second tap on Add while the sheet is open closes the sheet and stops, so Add works as a
    // toggle.
    if (actionSheet && actionSheet->isVisible()) {
        // Closing the menu is no choice: it must not open the photo library.
        actionSheet->dismissWithClickedButtonIndexAnimated(0, false);
        return;
    }
    actionSheet = new ui::ActionSheet(
        key("scan_action_title"), this, QString(), QString(),
        {key("scan_action_btnPhotoLibrary"), key("scan_action_btnCamera"), key("alert_btnCancel")});
    actionSheet->setActionSheetStyle(ui::ActionSheet::Style::BlackOpaque);
    // Cancel, at index 2, is styled as destructive.
    actionSheet->setDestructiveButtonIndex(2);
    actionSheet->showInView(view());
}

void CreatePdfViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet*, int index) {
    // Cancel (index 2) and any other index do nothing.
    if (index == 1)
        openCamera();
    else if (index == 0)
        openPhotoLibrary();
}

void CreatePdfViewController::openPhotoLibrary() {
    // The desktop has no location service: the list asks what the import asks, whether the
    // photo library's folder can be read.
    if (widgets::PhotoAccess::isRefused(
            widgets::PhotoAccess::photoLibraryStatus(photos::PhotoAlbum::folder()))) {
        fnd::Log::write(QStringLiteral("denied"));
        // When access is refused, the explanation screen is shown for the album folder instead of
        // the picker.
        LocationErorViewController::presentFrom(*this, photos::PhotoAlbum::folder());
        return;
    }
    // The picker is anchored to the Add button.
    btnImportImagesClicked(btnAdd);
}

void CreatePdfViewController::btnImportImagesClicked(ui::BarButtonItem* anchor) {
    auto picker = std::make_unique<widgets::PhotoPicker>(photos::PhotoAlbum::folder());
    // m_picker is a QPointer that keeps a handle on the picker while ownership moves into the
    // navigation controller. It becomes null once the picker is destroyed.
    m_picker = picker.get();
    QPointer<CreatePdfViewController> self(this);
    picker->onDone = [self](widgets::PhotoPicker*, const QList<widgets::PickedMedia>& picked) {
        if (self)
            self->addPickedMedia(picked);
    };
    picker->onCancel = [self](widgets::PhotoPicker*) {
        if (self)
            self->dismissPicker();
    };
    auto nav = std::make_unique<ui::NavigationController>(std::move(picker));
    // On a tablet the popover owns the picker stack, and a new popover replaces any earlier one.
    // On a phone it is presented modally; with no navigation controller the stack is freed without
    // being shown.
    if (fnd::Device::isPad()) {
        popover = std::make_unique<ui::Popover>(std::move(nav));
        popover->setPopoverContentSize({400, 560});
        popover->presentFromBarButtonItem(anchor, true);
        return;
    }
    if (auto* list = navigationController())
        list->presentViewController(std::move(nav), true);
}

void CreatePdfViewController::dismissPicker() {
    // The popover case returns first. Otherwise the modal stack is dismissed by whichever
    // controller presented it, and if there is neither, nothing happens.
    if (popover && popover->isPopoverVisible()) {
        popover->dismissPopoverAnimated(true);
        return;
    }
    if (m_picker && m_picker->navigationController())
        if (ui::ViewController* presenter = m_picker->navigationController()->presentingViewController())
            presenter->dismissViewControllerAnimated(true);
}

void CreatePdfViewController::addPickedMedia(const QList<widgets::PickedMedia>& picked) {
    // The picker is closed before anything else, even when nothing usable was picked.
    dismissPicker();
    QStringList paths;
    for (const widgets::PickedMedia& media : picked)
        if (media.kind == widgets::PickedMedia::Kind::Photo) // videos are no pages
            paths << media.path;
    // If nothing is left to read, for example when only videos were picked, the buttons stay as
    // they were.
    if (!appDelegate || paths.isEmpty())
        return;
    // m_loading is set before the worker starts, so Save, Edit and Add are disabled and savePdf
    // refuses until the result is in.
    m_loading = true;
    updateButtons();
    // The busy panel is held in m_busy and released in the completion.
    m_busy = appDelegate->holdActivityIndicator(view(), QStringLiteral("Importing Photo(s)"));
    const QSize bounds = fullScreenBounds();
    // Read and decoded on a worker; the photos join the collection in the order picked.
    fnd::Background::run(
        this,
        [paths, bounds] {
            // A few photos at a time: each decode holds a whole picture for a moment.
            QThreadPool decoders;
            // Half the ideal thread count, clamped to 1 through 4: 8 threads give 4, 2 give 1, and
            // 16 give 4.
            decoders.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
            const QList<pdf::PdfPhoto> decoded =
                QtConcurrent::blockingMapped(&decoders, paths, [bounds](const QString& path) {
                    return pdf::PdfPhoto::fromFile(path, bounds);
                });
            PickedPhotos read;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                // A null photo marks a failed read. Only the file name is reported, not the full
                // path.
                if (decoded.at(i).isNull())
                    read.unreadable << QFileInfo(paths.at(i)).fileName();
                else
                    read.photos << decoded.at(i);
            }
            return read;
        },
        [this](const PickedPhotos& read) {
            m_loading = false;
            // The new photos go after the existing ones, keeping the order they were picked in.
            if (appDelegate)
                appDelegate->arrPDFimage.append(read.photos);
            // The panel is released before any alert, so the alert is not shown under it.
            m_busy.release();
            if (tblPDFimages)
                tblPDFimages->reloadData();
            updateButtons();
            if (read.unreadable.isEmpty())
                return;
            // The log lists the failed names separated by commas, and the alert lists them one per
            // line.
            fnd::Log::error(
                QStringLiteral("Error: %1 cannot be read").arg(read.unreadable.join(QStringLiteral(", "))));
            (new ui::AlertView(
                 key("scan_unreadableAlert_title"),
                 key("scan_unreadableAlert_message").arg(read.unreadable.join(QLatin1Char('\n'))), nullptr,
                 QStringLiteral("OK"), {}))
                ->show();
        });
}

void CreatePdfViewController::openCamera() {
    // Without a camera an alert is shown and nothing is presented.
    if (!widgets::CameraPicker::isSourceTypeAvailable()) {
        (new ui::AlertView(QString(), key("scan_cameraAlert_message"), nullptr, QStringLiteral("OK"), {}))
            ->show();
        return;
    }
    auto camera = std::make_unique<widgets::CameraPicker>(false);
    QPointer<CreatePdfViewController> self(this);
    camera->onFinish = [self](widgets::CameraPicker* picker, const widgets::CameraShot& shot) {
        // Only still images are kept. The shot is turned upright first, so every size measured
        // afterwards is the upright one.
        if (self && shot.kind == widgets::CameraShot::Kind::Image)
            self->imagePickerControllerDidFinishPickingImageEditingInfo(
                picker, imaging::ImageOrientationFixer::upright(shot.image, shot.orientation));
    };
    if (auto* nav = navigationController())
        nav->presentViewController(std::make_unique<ui::NavigationController>(std::move(camera)), true);
}

void CreatePdfViewController::imagePickerControllerDidFinishPickingImageEditingInfo(
    widgets::CameraPicker* picker, const QImage& image) {
    if (!appDelegate)
        return;
    // The panel covers the camera's view when there is one, since the camera stays on screen until
    // the shot is stored.
    m_busy = appDelegate->holdActivityIndicator(picker ? picker->view() : view(), QStringLiteral("Loading"));
    m_loading = true;
    updateButtons();
    // The camera is dismissed only if it is still alive when the worker finishes.
    QPointer<widgets::CameraPicker> camera(picker);
    // The device check is made on the GUI thread, before the worker starts.
    const bool phone = !fnd::Device::isPad();
    // Measured and shrunk on a worker, under the loading view: a large shot takes a while.
    fnd::Background::run(
        this,
        [image, phone] {
            // On a tablet the shot keeps its full size.
            if (!phone)
                return image;
            // The redraw the image view would give: the upright shot at the target size.
            const QSize target = cameraTargetSize(image.size(), pngSize(image));
            // The image is rescaled only when the target differs, so small shots are returned
            // unchanged.
            return target == image.size()
                       ? image
                       : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        },
        [this, camera](const QImage& photo) {
            m_loading = false;
            if (tempImageView && !fnd::Device::isPad())
                tempImageView->setGeometry(QRect(QPoint(0, 0), photo.size()));
            selectedImage = photo;
            // The shot joins the end of the collection.
            appDelegate->arrPDFimage.append(pdf::PdfPhoto::fromImage(photo));
            if (tblPDFimages)
                tblPDFimages->reloadData();
            // The camera is closed only after the photo is stored, so the loading panel stays over
            // it until then.
            if (camera)
                camera->dismissViewControllerAnimated(true);
            updateButtons();
            m_busy.release();
        });
}

// --- Saving ---

void CreatePdfViewController::saveBtnClicked() {
    auto* nav = navigationController();
    // An empty collection gets an alert instead of the save screen.
    if (!appDelegate || appDelegate->arrPDFimage.isEmpty()) {
        (new ui::AlertView(QString(), key("scan_blankPageAlert_message"), nullptr, QStringLiteral("Ok"), {}))
            ->show();
        return;
    }
    // The save screen is pushed only while this list is on top.
    if (!nav || nav->topViewController() != this)
        return;
    // The save screen is remembered so savePdf can match notices to it.
    objSavePDF = std::make_unique<SavePDFViewController>();
    nav->pushViewController(objSavePDF.get(), true);
}

void CreatePdfViewController::savePdf(const fnd::Notification& notification) {
    // Only the save screen this list opened is answered: another list's save is not written twice.
    if (!objSavePDF || !notification.context ||
        notification.context->values.value(SavePDFViewController::kSenderKey).value<QObject*>() !=
            objSavePDF.get())
        return;
    // The notice is handled only when claim() succeeds.
    if (!notification.context->claim() || !appDelegate)
        return;
    // One document at a time: the save screen is told why, and stays.
    if (m_writing || m_loading) {
        // The reason is written into the notice's values under kRefusedKey. When both flags are
        // set, the writing message wins.
        notification.context->values.insert(SavePDFViewController::kRefusedKey,
                                            key(m_writing ? "save_busyReason" : "save_loadingReason"));
        return;
    }
    const QString name = notification.object.toString();
    // documentPath returns no value for a name it rejects. That goes straight to finishWriting as
    // a failure with the invalid-name message, and m_writing is never set.
    const auto path = SavePDFViewController::documentPath(appDelegate->strFullPath, name);
    if (!path) {
        finishWriting(false, key("Add_InvalidNameAlert_message"));
        return;
    }
    m_writing = true;
    // The name is held until the write succeeds, so the title changes only once the document
    // exists.
    m_writingName = name;
    // Over the whole stack, so it stays over this list once the save screen has gone, until
    // the document is written.
    m_writingBusy = appDelegate->holdActivityIndicator(
        navigationController() ? navigationController()->view() : view(), QStringLiteral("Creating PDF"));
    // The photos, page size and creator are copied into locals before the worker starts, so edits
    // to the collection made during the write do not reach this document.
    const QList<pdf::PdfPhoto> photos = appDelegate->arrPDFimage;
    const QSizeF page = pageSize(appDelegate->isLandscape);
    // The path is captured by value below, so the worker keeps its own copy after this function
    // returns.
    const QString& target = *path;
    const QString creator = creatorEntry();
    QPointer<CreatePdfViewController> self(this);
    // Written on a worker; the answer comes back on the GUI thread.
    QThreadPool::globalInstance()->start([self, target, photos, page, creator] {
        const pdf::PhotoPdfWriter::Result result = pdf::PhotoPdfWriter::write(target, photos, page, creator);
        // Posted to the application object with a queued connection, so finishWriting runs on the
        // GUI thread, and only if the QPointer is still valid.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result] {
                if (self)
                    self->finishWriting(result.ok, result.error);
            },
            Qt::QueuedConnection);
    });
}

void CreatePdfViewController::finishWriting(bool ok, const QString& error) {
    // Both outcomes clear m_writing and release the panel. Success records the name and updates
    // the title; failure shows the error in an alert and leaves the title unchanged.
    m_writing = false;
    m_writingBusy.release();
    if (ok) {
        m_savedName = m_writingName;
        showTitle();
        widgets::ToastCenter::shared().post(key("POSTALERT"));
        return;
    }
    (new ui::AlertView(key("save_failedAlert_title"), key("save_failedAlert_message").arg(error), nullptr,
                       QStringLiteral("OK"), {}))
        ->show();
}
