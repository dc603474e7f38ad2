/*
 * Imports pictures from the photo picker and the camera into the current folder. Both write files
 * on a worker through PhotoImport, with the target folder captured when the import starts, and
 * both finish in importEnded on the GUI thread, which logs failures, rereads the folder if the
 * view is loaded, hides the busy indicator and shows an alert. The list is held through QPointer,
 * so a list that has gone is skipped while the writing still completes. On a tablet with a visible
 * import button the picker opens in a popover beside it; otherwise it is presented modally, and
 * dismissPhotoPicker undoes whichever of the two was used.
 */
#include "library/MTViewController.h"
#include "shared/LocationErorViewController.h"

#include "foundation/Background.h"
#include "foundation/Clock.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "library/PhotoImport.h"
#include "library/ToolbarPanels.h"
#include "photos/PhotoAlbum.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "widgets/CameraPicker.h"
#include "widgets/PhotoAccess.h"
#include "widgets/PhotoPicker.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

using fnd::FileOps;

namespace {
// Back on the GUI thread after an import: the failures told, the list listed again.
void importEnded(const QPointer<MTViewController>& list, const QStringList& failures) {
    // Failures are logged even when the list is gone.
    for (const QString& failure : failures)
        fnd::Log::error(QStringLiteral("Error: %1").arg(failure));
    if (!list)
        return;
    if (list->isViewLoaded())
        list->getAlltheFilesAndFolderFromDirectory();
    list->hideIndicator();
    if (!failures.isEmpty())
        list->showAlertAndWithMessage(fnd::Localized::string(QStringLiteral("import_failed_title")),
                                      failures.join(QLatin1Char('\n')));
}

QSize screenBounds() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size falls back to 2048 by 1536; pixel size counts the device
    // pixel ratio.
    const QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize(2048, 1536);
    // The bounds are square on the longer side: 1170 by 2532 pixels gives 2532 by 2532.
    const int edge = std::max(size.width(), size.height());
    return {edge, edge};
}
} // namespace

void MTViewController::btnImportImagesClicked() {
    fnd::Log::write(QString::asprintf("%f", fnd::Device::systemVersion()));
    // When photo access is refused, an error view is shown instead of the picker.
    if (widgets::PhotoAccess::isRefused(
            widgets::PhotoAccess::photoLibraryStatus(photos::PhotoAlbum::folder()))) {
        LocationErorViewController::presentFrom(*this, photos::PhotoAlbum::folder());
        return;
    }
    auto picker = std::make_unique<widgets::PhotoPicker>(photos::PhotoAlbum::folder());
    QPointer<MTViewController> self(this);
    picker->onDone = [self](widgets::PhotoPicker*, const QList<widgets::PickedMedia>& picked) {
        if (self)
            self->importPickedMedia(picked);
    };
    picker->onCancel = [self](widgets::PhotoPicker*) {
        if (self)
            self->dismissPhotoPicker();
    };
    // A plain pointer to the picker is kept after ownership moves into the navigation controller.
    m_photoPicker = picker.get();
    auto nav = std::make_unique<ui::NavigationController>(std::move(picker));
    // A tablet shows the picker beside the import button, a phone over the whole screen.
    QWidget* anchor = m_panels ? m_panels->downloadButton(kImportButtonTag) : nullptr;
    if (fnd::Device::isPad() && anchor && anchor->isVisible()) {
        // An earlier popover is scheduled for deletion before the new one replaces it.
        if (popover)
            popover->deleteLater();
        popover = new ui::Popover(std::move(nav), this);
        popover->setPopoverContentSize({360, 520});
        // Anchored to a 1 by 1 point at the button's centre, with the arrow on the left.
        popover->presentFromRectInView(QRect(anchor->width() / 2, anchor->height() / 2, 1, 1), anchor, true,
                                       ui::Popover::ArrowDirection::Left);
        return;
    }
    if (fnd::Device::isPad())
        nav->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
    presentViewController(std::move(nav), true);
}

void MTViewController::dismissPhotoPicker() {
    // The popover is dismissed only when its content is this picker's navigation controller;
    // otherwise the controller that presented the picker dismisses it.
    if (popover && popover->isPopoverVisible() && m_photoPicker &&
        popover->contentViewController() == m_photoPicker->navigationController()) {
        popover->dismissPopoverAnimated(true);
        return;
    }
    if (ui::ViewController* shown = m_photoPicker ? m_photoPicker->navigationController() : nullptr)
        if (ui::ViewController* presenter = shown->presentingViewController())
            presenter->dismissViewControllerAnimated(true);
}

void MTViewController::importPickedMedia(const QList<widgets::PickedMedia>& picked) {
    if (downloadView)
        downloadView->hide();
    dismissPhotoPicker();
    showIndicator(QStringLiteral("Importing Photo(s)"));
    // Folder and bounds are captured now, so a later change of currentPath does not move the
    // import.
    const QString folder = currentPath;
    const QSize bounds = screenBounds();
    QPointer<MTViewController> self(this);
    // Written on a worker behind the busy panel; a list that has gone leaves the work to finish
    // on its own, every file whole.
    fnd::Background::run(
        QCoreApplication::instance(),
        [folder, picked, bounds] { return PhotoImport::run(folder, picked, bounds); },
        [self](const PhotoImport::Result& result) { importEnded(self, result.failures); });
}

bool MTViewController::startCameraControllerFromViewController() {
    // isCapture is set before the availability check and stays set when no camera exists.
    isCapture = true;
    if (!widgets::CameraPicker::isSourceTypeAvailable()) {
        (new ui::AlertView(QString(), fnd::Localized::string(QStringLiteral("scan_cameraAlert_message")),
                           nullptr, QStringLiteral("OK"), {}))
            ->show();
        return false;
    }
    auto camera = std::make_unique<widgets::CameraPicker>(true);
    QPointer<MTViewController> self(this);
    camera->onFinish = [self](widgets::CameraPicker* picker, const widgets::CameraShot& shot) {
        if (self)
            self->imagePickerControllerDidFinishPickingMediaWithInfo(picker, shot);
    };
    auto nav = std::make_unique<ui::NavigationController>(std::move(camera));
    // Presented from the navigation controller when there is one, else from this list.
    if (ui::NavigationController* list = navigationController())
        list->presentViewController(std::move(nav), true);
    else
        presentViewController(std::move(nav), true);
    return true;
}

void MTViewController::btnCaptureClicked() {
    startCameraControllerFromViewController();
}

void MTViewController::showIndicatorInPicker(QWidget* view) {
    if (appDelegate)
        m_busy = appDelegate->holdActivityIndicator(view, QStringLiteral("Loading"));
}

QString MTViewController::cameraFileName(const QDateTime& when, const QString& extension) {
    // Milliseconds become seconds: 1700000000123 gives 1700000000.123000, and the dot is removed,
    // so a png is named 1700000000123000.png.
    const double seconds = double(when.toMSecsSinceEpoch()) / 1000.0;
    return QString::number(seconds, 'f', 6).remove(QLatin1Char('.')) + QLatin1Char('.') + extension;
}

void MTViewController::imagePickerControllerDidFinishPickingMediaWithInfo(widgets::CameraPicker* picker,
                                                                          const widgets::CameraShot& shot) {
    showIndicatorInPicker(picker ? picker->view() : nullptr);
    // Cleared once a shot arrives, before it is stored.
    isCapture = false;
    const QString name = cameraFileName(fnd::Clock::now(), shot.kind == widgets::CameraShot::Kind::Movie
                                                               ? QStringLiteral("mov")
                                                               : QStringLiteral("png"));
    const QString folder = currentPath;
    QPointer<MTViewController> self(this);
    QPointer<widgets::CameraPicker> camera(picker);
    // Written on a worker while the loading view stands over the camera.
    fnd::Background::run(
        QCoreApplication::instance(),
        [folder, name, shot] { return PhotoImport::storeShot(folder, name, shot); },
        [self, camera, shot](const QString& error) {
            // The movie recording is removed only after a successful store.
            if (error.isEmpty() && shot.kind == widgets::CameraShot::Kind::Movie)
                QFile::remove(shot.moviePath); // the camera's own recording, handed over and copied
            // The camera is dismissed only if it still exists when the worker ends.
            if (camera)
                camera->dismissViewControllerAnimated(true);
            importEnded(self, error.isEmpty() ? QStringList() : QStringList{error});
        });
}

widgets::PhotoPicker* MTViewController::photoPicker() const {
    return m_photoPicker;
}
