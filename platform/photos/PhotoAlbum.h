#pragma once
#include <QImage>
#include <QString>

namespace photos {

// The saved-photos album: a folder of pictures, by default the user's Pictures folder.
class PhotoAlbum {
  public:
    static QString folder();
    // Another folder (tests, a --pictures option); empty restores the default.
    static void setFolder(const QString& folder);

    // Writes `image` into the album under a free name derived from `name`: JPEG for
    // "jpg"/"jpeg" names, PNG otherwise. Never replaces a picture already there.
    static bool saveImage(const QImage& image, const QString& name, QString* savedPath = nullptr,
                          QString* error = nullptr);
};

} // namespace photos
