/*
 * Saves pictures into a photo folder, which by default is the platform's Pictures location and can
 * be replaced process-wide through `setFolder`. `saveImage` picks the format from the name's
 * suffix, encodes the image in memory, chooses a file name with `firstFreeName`, and writes the
 * bytes atomically.
 */
#include "photos/PhotoAlbum.h"

#include "foundation/FileOps.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace photos {

namespace {
QString& folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString PhotoAlbum::folder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // When the platform reports no Pictures location, falls back to a Pictures folder in the home
    // directory.
    return pictures.isEmpty() ? QDir::homePath() + QStringLiteral("/Pictures") : pictures;
}

void PhotoAlbum::setFolder(const QString& folder) {
    folderOverride() = folder;
}

bool PhotoAlbum::saveImage(const QImage& image, const QString& name, QString* savedPath, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("There is no picture to save."));
    const QString suffix = QFileInfo(name).suffix().toLower();
    // For example, "Scan.JPEG" is saved as JPEG under "Scan.jpg", while any other suffix is saved
    // as PNG.
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    QString base = QFileInfo(name).completeBaseName();
    // A name like ".hidden" has an empty base, so it becomes "Photo".
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("Photo");
    const QString album = folder();
    if (!QDir().mkpath(album))
        return fail(QStringLiteral("The picture folder cannot be made."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding happens before any file is touched, so an encoding failure leaves the folder
    // unchanged. JPEG uses quality 95, and PNG uses Qt's default compression.
    if (!image.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? 95 : -1))
        return fail(QStringLiteral("The picture cannot be encoded."));
    const QString fileName =
        fnd::FileOps::firstFreeName(album, base + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png")));
    const auto path = fnd::FileOps::childPath(album, fileName);
    if (!path)
        return fail(QStringLiteral("The picture has no usable name."));
    QString why;
    if (!fnd::FileOps::writeAtomically(*path, bytes, &why))
        return fail(why);
    if (savedPath)
        *savedPath = *path;
    return true;
}

} // namespace photos
