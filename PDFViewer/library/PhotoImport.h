#pragma once
#include "widgets/CameraPicker.h"
#include "widgets/PhotoPicker.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// Photos and videos picked from the photo library, written into a folder of the library; runs
// on a worker thread. Each photo is stored as PNG under the first free "Image" name, each
// video copied as it is under the first free "Video.mov" name, and every file is complete
// before it takes its name, so nothing half-written ever shows in the folder.
class PhotoImport {
  public:
    struct Result {
        int written = 0;
        QStringList failures; // "<picked file>: <reason>", for the user
    };
    // Photos are kept at most `bounds` (never enlarged).
    static Result run(const QString& folder, const QList<widgets::PickedMedia>& picked, const QSize& bounds);
    // A camera shot stored as `name` in `folder` (a movie copied, a photo upright as PNG),
    // replacing a file of that name once complete; empty, or why it failed.
    static QString storeShot(const QString& folder, const QString& name, const widgets::CameraShot& shot);
};
