#pragma once
#include "ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>

#include <QListWidget>

namespace widgets {

// One item the user picked: a photo or a video of the library.
struct PickedMedia {
    enum class Kind { Photo, Video };
    Kind kind = Kind::Photo;
    QString path;
};

// Picks photos and videos from a folder-backed photo library (its sub-folders are albums):
// a grid of thumbnails, decoded off the GUI thread at thumbnail size, with multi-select.
// Done hands the picked items in library order; Cancel dismisses the picker when the owner
// does not answer it itself.
class PhotoPicker : public ui::ViewController {
    Q_OBJECT
  public:
    static constexpr int kThumbnailSize = 96;

    explicit PhotoPicker(const QString& libraryFolder, QObject* parent = nullptr);
    ~PhotoPicker() override;

    std::function<void(PhotoPicker*, const QList<PickedMedia>&)> onDone;
    std::function<void(PhotoPicker*)> onCancel;

    // The library's items, as paths in display order.
    const QStringList& items() const { return m_items; }
    void setItemSelected(int index, bool selected);
    QList<PickedMedia> selectedMedia() const;
    void done();
    void cancel();
    QListWidget* grid() const { return m_grid; }
    // Thumbnails still being decoded.
    int pendingThumbnails() const { return m_pending; }

    static bool isPhoto(const QString& path);
    static bool isVideo(const QString& path);
    // A photo as the picker delivers it: upright, at most `bounds` (the screen), never enlarged.
    static QImage screenSizedImage(const QString& path, const QSize& bounds);

  protected:
    void loadView() override;

  private:
    void thumbnailReady(int index, const QImage& image);
    QString m_folder;
    QStringList m_items;
    QPointer<QListWidget> m_grid;
    int m_pending = 0;
};

} // namespace widgets
