#include "library/LocationErorViewController.h"
#include "library/MTViewController.h"

#include "foundation/Device.h"
#include "foundation/FileOps.h"
#include "foundation/Localized.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "photos/PhotoAlbum.h"
#include "shell/MTAppDelegate.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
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
    if (widgets::PhotoAccess::isRefused(widgets::PhotoAccess::photoLibraryStatus())) {
        LocationErorViewController::presentFrom(*this);
        return;
    }
    auto picker = std::make_unique<widgets::PhotoPicker>(photos::PhotoAlbum::folder());
    picker->onDone = [this](widgets::PhotoPicker*, const QList<widgets::PickedMedia>& picked) {
        importPickedMedia(picked);
    };
    m_photoPicker = picker.get();
    auto nav = std::make_unique<ui::NavigationController>(std::move(picker));
    nav->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
    presentViewController(std::move(nav), true);
}

void MTViewController::importPickedMedia(const QList<widgets::PickedMedia>& picked) {
    if (downloadView)
        downloadView->hide();
    if (ui::ViewController* shown = m_photoPicker ? m_photoPicker->navigationController() : nullptr)
        if (ui::ViewController* presenter = shown->presentingViewController())
            presenter->dismissViewControllerAnimated(true);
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
    // No camera is driven on the desktop: the device answers as one without a camera.
    auto* alert =
        new ui::AlertView(QString(), fnd::Localized::string(QStringLiteral("scan_cameraAlert_message")),
                          nullptr, QStringLiteral("OK"), {});
    alert->show();
    return false;
}

void MTViewController::btnCaptureClicked() {
    isCapture = true;
    startCameraControllerFromViewController();
}

widgets::PhotoPicker* MTViewController::photoPicker() const {
    return m_photoPicker;
}
