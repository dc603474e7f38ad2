/*
 * Writes picked or shot media into a library folder through a staging path. Each file is first
 * written completely at FileOps::stagingPath and only then moved under its final name. On any
 * failure the staged file is removed. run handles a batch, counting successes and collecting one
 * reason for each failure; storeShot handles one camera shot under a given name.
 */
#include "library/PhotoImport.h"

#include "foundation/FileOps.h"
#include "foundation/FileStream.h"
#include "imaging/ImageOrientationFixer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

using fnd::FileOps;

namespace {
// A video a chunk at a time: the whole file is never held in memory.
bool copyInChunks(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QFile out(to);
    // NewOnly makes the open fail if something already exists at the staging path, so nothing
    // there is overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return false;
    }
    return fnd::FileStream::copy(in, out, error);
}

bool writePng(const QString& from, const QString& to, const QSize& bounds, QString* error) {
    const QImage image = widgets::PhotoPicker::screenSizedImage(from, bounds);
    if (image.isNull()) {
        *error = QStringLiteral("the photo cannot be read");
        return false;
    }
    if (!image.save(to, "PNG")) {
        *error = QStringLiteral("the photo cannot be written");
        return false;
    }
    return true;
}

// The complete file at `staged` under the first free form of `name` in `folder`.
bool place(const QString& staged, const QString& folder, const QString& name, QString* error) {
    // firstFreeName picks a form of name not yet used in folder. When childPath yields no path,
    // this counts as a failure and the staged file is left for the caller to remove.
    const auto target = FileOps::childPath(folder, FileOps::firstFreeName(folder, name));
    if (!target) {
        *error = QStringLiteral("no free name");
        return false;
    }
    return FileOps::moveWithoutReplacing(staged, *target, error);
}
} // namespace

PhotoImport::Result PhotoImport::run(const QString& folder, const QList<widgets::PickedMedia>& picked,
                                     const QSize& bounds) {
    Result result;
    for (const widgets::PickedMedia& media : picked) {
        const bool photo = media.kind == widgets::PickedMedia::Kind::Photo;
        const QString staged = FileOps::stagingPath(folder);
        QString error;
        // The && short-circuits, so a failed write skips place. Whichever step fails leaves its
        // reason in error.
        const bool ok =
            (photo ? writePng(media.path, staged, bounds, &error)
                   : copyInChunks(media.path, staged, &error)) &&
            place(staged, folder, photo ? QStringLiteral("Image.png") : QStringLiteral("Video.mov"), &error);
        if (ok) {
            ++result.written;
            continue;
        }
        // The staging path is cleared whichever step failed, so no partial file is left behind.
        FileOps::removeRecursively(staged);
        // Each failure names only the picked file's own name, for example "IMG_1.jpg: no free
        // name".
        result.failures << QStringLiteral("%1: %2").arg(QFileInfo(media.path).fileName(), error);
    }
    return result;
}

QString PhotoImport::storeShot(const QString& folder, const QString& name, const widgets::CameraShot& shot) {
    // Unlike run, the name is used as given, and an existing file of that name is replaced only
    // after the new file is complete.
    const auto target = FileOps::childPath(folder, name);
    if (!target)
        return QStringLiteral("%1: no usable name").arg(name);
    const QString staged = FileOps::stagingPath(folder);
    QString error;
    bool ok = false;
    if (shot.kind == widgets::CameraShot::Kind::Movie) {
        ok = copyInChunks(shot.moviePath, staged, &error);
    } else {
        const QImage upright = imaging::ImageOrientationFixer::upright(shot.image, shot.orientation);
        ok = !upright.isNull() && upright.save(staged, "PNG");
        if (!ok)
            error = QStringLiteral("the photo cannot be written");
    }
    // An empty string means success; any failure returns "name: reason".
    if (ok && FileOps::replaceSafely(staged, *target, &error))
        return {};
    FileOps::removeRecursively(staged);
    return QStringLiteral("%1: %2").arg(name, error);
}
