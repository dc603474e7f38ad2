#include "library/MTViewController.h"
#include "shared/LocationErorViewController.h"

#include "foundation/Clock.h"
#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "imaging/ImageOrientationFixer.h"
#include "library/ToolbarPanels.h"
#include "photos/PhotoAlbum.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Popover.h"
#include "widgets/CameraPicker.h"
#include "widgets/PhotoAccess.h"
#include "widgets/PhotoPicker.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <algorithm>

using fnd::FileOps;

namespace {
constexpr qint64 kChunk = 1 << 20;

// Copies a video a chunk at a time into a temporary file that replaces the target only
// when complete; the whole video is never held in memory.
bool copyInChunks(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray chunk;
    while (!(chunk = in.read(kChunk)).isEmpty())
        if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

QSize screenBounds() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize(2048, 1536);
    const int edge = std::max(size.width(), size.height());
    return {edge, edge};
}
} // namespace

void MTViewController::btnImportImagesClicked() {
    fnd::Log::write(QString::asprintf("%f", fnd::Device::systemVersion()));
    if (widgets::PhotoAccess::isRefused(widgets::PhotoAccess::photoLibraryStatus())) {
        LocationErorViewController::presentFrom(*this);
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
    m_photoPicker = picker.get();
    auto nav = std::make_unique<ui::NavigationController>(std::move(picker));
    // A tablet shows the picker beside the import button, a phone over the whole screen.
    QWidget* anchor = m_panels ? m_panels->downloadButton(kImportButtonTag) : nullptr;
    if (fnd::Device::isPad() && anchor && anchor->isVisible()) {
        if (popover)
            popover->deleteLater();
        popover = new ui::Popover(std::move(nav), this);
        popover->setPopoverContentSize({360, 520});
        popover->presentFromRectInView(QRect(anchor->width() / 2, anchor->height() / 2, 1, 1), anchor, true,
                                       ui::Popover::ArrowDirection::Left);
        return;
    }
    if (fnd::Device::isPad())
        nav->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
    presentViewController(std::move(nav), true);
}

void MTViewController::dismissPhotoPicker() {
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
    const QString folder = currentPath;
    QPointer<MTViewController> self(this);
    // The busy panel paints first; the items are written behind it.
    fnd::RunLoop::after(this, 0, [self, folder, picked] {
        for (const widgets::PickedMedia& media : picked) {
            QString error;
            if (media.kind == widgets::PickedMedia::Kind::Photo) {
                const QImage image = widgets::PhotoPicker::screenSizedImage(media.path, screenBounds());
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                const auto target =
                    FileOps::childPath(folder, FileOps::firstFreeName(folder, QStringLiteral("Image.png")));
                if (image.isNull() || !image.save(&buffer, "PNG") || !target ||
                    !FileOps::writeAtomically(*target, png, &error))
                    fnd::Log::error(QStringLiteral("Error: %1").arg(error.isEmpty() ? media.path : error));
            } else {
                const auto target =
                    FileOps::childPath(folder, FileOps::firstFreeName(folder, QStringLiteral("Video.mov")));
                if (!target || !copyInChunks(media.path, *target, &error))
                    fnd::Log::error(QStringLiteral("Error: %1").arg(error));
            }
        }
        if (!self)
            return;
        if (self->isViewLoaded())
            self->getAlltheFilesAndFolderFromDirectory();
        if (self->appDelegate)
            self->appDelegate->hideActivityIndicator();
    });
}

bool MTViewController::startCameraControllerFromViewController() {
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
        appDelegate->showActivityIndicatorAndWithName(view, QStringLiteral("Loading"));
}

QString MTViewController::cameraFileName(const QDateTime& when, const QString& extension) {
    const double seconds = double(when.toMSecsSinceEpoch()) / 1000.0;
    return QString::number(seconds, 'f', 6).remove(QLatin1Char('.')) + QLatin1Char('.') + extension;
}

void MTViewController::imagePickerControllerDidFinishPickingMediaWithInfo(widgets::CameraPicker* picker,
                                                                          const widgets::CameraShot& shot) {
    showIndicatorInPicker(picker ? picker->view() : nullptr);
    QPointer<MTViewController> self(this);
    QPointer<widgets::CameraPicker> camera(picker);
    // The loading view paints before the shot is written.
    fnd::RunLoop::after(this, 0, [self, camera, shot] {
        if (!self)
            return;
        const QDateTime now = fnd::Clock::now();
        self->isCapture = false;
        const QString folder = self->currentPath;
        QString error;
        if (shot.kind == widgets::CameraShot::Kind::Movie) {
            const auto target = FileOps::childPath(folder, cameraFileName(now, QStringLiteral("mov")));
            const bool copied = target && copyInChunks(shot.moviePath, *target, &error);
            if (!copied)
                fnd::Log::error(QStringLiteral("Error: %1").arg(error));
            else // The camera's own recording was handed over: it goes once copied.
                QFile::remove(shot.moviePath);
        } else {
            const QImage upright = imaging::ImageOrientationFixer::upright(shot.image, shot.orientation);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            const auto target = FileOps::childPath(folder, cameraFileName(now, QStringLiteral("png")));
            if (upright.isNull() || !upright.save(&buffer, "PNG") || !target ||
                !FileOps::writeAtomically(*target, png, &error))
                fnd::Log::error(QStringLiteral("Error: %1").arg(error));
        }
        if (camera)
            camera->dismissViewControllerAnimated(true);
        if (self->isViewLoaded())
            self->getAlltheFilesAndFolderFromDirectory();
        if (self->appDelegate)
            self->appDelegate->hideActivityIndicator();
    });
}

widgets::PhotoPicker* MTViewController::photoPicker() const {
    return m_photoPicker;
}
