#pragma once
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

#include <QListWidget>

namespace ui {
class BarButtonItem;
} // namespace ui

namespace widgets {

class PhotoAlbumGrid;

// One item the user picked: a photo or a video of the library.
struct PickedMedia {
    enum class Kind { Photo, Video };
    Kind kind = Kind::Photo;
    QString path;
};

// Picks photos and videos from a folder-backed photo library. Its first page lists the
// albums: "All Photos", then one per sub-folder; an album opens as a grid of thumbnails,
// decoded off the GUI thread at thumbnail size, with multi-select. The choice spans albums.
// Done hands the picked items in library order; Cancel dismisses the picker when the owner
// does not answer it itself.
class PhotoPicker : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kThumbnailSize = 96;
    static constexpr int kAlbumRowHeight = 64;

    struct Album {
        QString name;
        QStringList items; // paths, in library order
    };

    explicit PhotoPicker(const QString& libraryFolder, QObject* parent = nullptr);
    ~PhotoPicker() override;

    std::function<void(PhotoPicker*, const QList<PickedMedia>&)> onDone;
    std::function<void(PhotoPicker*)> onCancel;

    // Every item of the library ("All Photos"), as paths in display order.
    const QStringList& items() const { return m_items; }
    // "All Photos" first, then the sub-folders by name.
    const QList<Album>& albums() const { return m_albums; }
    QPointer<ui::TableView> albumTable;
    // Shows the album at `index` of albums() (what a tap on its row does).
    PhotoAlbumGrid* openAlbum(int index);
    PhotoAlbumGrid* openGrid() const { return m_grid; }

    // Selection by index into items().
    void setItemSelected(int index, bool selected);
    bool isItemSelected(int index) const { return m_selected.contains(m_items.value(index)); }
    bool isSelected(const QString& path) const { return m_selected.contains(path); }
    void setSelected(const QString& path, bool selected);
    QList<PickedMedia> selectedMedia() const;
    void done();
    void cancel();

    // Thumbnails, decoded once each, off the GUI thread.
    QImage thumbnail(const QString& path) const { return m_thumbnails.value(path); }
    void requestThumbnail(const QString& path);
    // Thumbnails still being decoded.
    int pendingThumbnails() const { return m_pending; }

    static bool isPhoto(const QString& path);
    static bool isVideo(const QString& path);
    // A photo as the picker delivers it: upright, at most `bounds` (the screen), never enlarged.
    static QImage screenSizedImage(const QString& path, const QSize& bounds);
    // The tile of a video (its frames are not decoded here).
    static QImage videoTile(int size);

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override {
        return kAlbumRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) override;

  protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

  private:
    void thumbnailReady(const QString& path, const QImage& image);
    ui::BarButtonItem* makeDoneItem(QObject* owner);
    friend class PhotoAlbumGrid;

    QString m_folder;
    QStringList m_items;
    QList<Album> m_albums;
    QSet<QString> m_selected;
    QHash<QString, QImage> m_thumbnails;
    QSet<QString> m_requested;
    QPointer<PhotoAlbumGrid> m_grid;
    int m_pending = 0;
};

// One album of the picker: a grid of thumbnails; the picker keeps the choice.
class PhotoAlbumGrid : public ui::ViewController {
    Q_OBJECT
  public:
    PhotoAlbumGrid(PhotoPicker& picker, int album, QObject* parent = nullptr);

    int album() const { return m_album; }
    const QStringList& items() const { return m_paths; }
    QListWidget* grid() const { return m_grid; }
    // Index into items(): what a tap on the tile does.
    void setItemSelected(int index, bool selected);

  protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class PhotoPicker;
    void showThumbnail(const QString& path, const QImage& image);
    void syncSelection();

    QPointer<PhotoPicker> m_picker;
    int m_album = 0;
    QStringList m_paths;
    QPointer<QListWidget> m_grid;
    bool m_syncing = false;
};

} // namespace widgets
