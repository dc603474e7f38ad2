/*
 * Picks media from a folder library. The constructor scans once into an all-items list plus one
 * album per readable sub-folder; the table lists albums, and openAlbum pushes a PhotoAlbumGrid.
 * The picker owns the selection set and the thumbnail cache, and the grid mirrors the selection
 * through syncSelection and setSelected, with m_syncing stopping echo loops. Thumbnails are
 * decoded on the global thread pool and come back through a queued call to thumbnailReady, which
 * updates the open grid and album covers.
 */
#include "widgets/PhotoPicker.h"

#include "imaging/ImageDecoder.h"

#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>

namespace widgets {

namespace {
const QStringList kPhotoExtensions = {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp", "heic"};
const QStringList kVideoExtensions = {"mov", "mp4", "m4v", "3gp", "avi", "mkv"};

QString ext(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// The search is recursive and keeps readable files whose extension is known. Sorting by full path,
// ignoring case, makes library order path order regardless of directory iteration order.
QStringList mediaBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (PhotoPicker::isPhoto(path) || PhotoPicker::isVideo(path))
            out << path;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

// A square tile with the picture fitted in its middle.
// Draws each tile edge to edge; a picked one is veiled and carries a check mark.
class TileDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the icon is drawn, inset 2 px, with no text or focus frame. A selected tile gets a
    // white veil, a border in PanelStyle's tint colour, and a badge centred 14 px in from the
    // bottom-right corner.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(p, r);
        if (!(option.state & QStyle::State_Selected))
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(r, QColor(255, 255, 255, 70));
        p->setPen(QPen(QColor(0x51, 0x93, 0xce), 3));
        p->drawRect(r.adjusted(1, 1, -2, -2));
        const QPointF c(r.right() - 14, r.bottom() - 14);
        p->setBrush(QColor(0x51, 0x93, 0xce));
        p->setPen(QPen(Qt::white, 2));
        p->drawEllipse(c, 11, 11);
        p->setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The check mark runs from 5 px left of the badge centre down to 4 px below it, then up to
        // 5 px right and 4 px above.
        p->drawPolyline(QPolygonF({c + QPointF(-5, 0), c + QPointF(-1.5, 4), c + QPointF(5, -4)}));
        p->restore();
    }
};

QPixmap tile(const QImage& image, int size) {
    QPixmap out(size, size);
    out.fill(QColor(225, 228, 232));
    if (image.isNull())
        return out;
    // Expanding scales the shorter side to size, then the middle is cut out. For example, 200x100
    // at size 96 becomes 192x96, and the source rect starts at x 48, y 0.
    const QImage fitted = image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), fitted,
                QRect((fitted.width() - size) / 2, (fitted.height() - size) / 2, size, size));
    return out;
}
} // namespace

PhotoPicker::PhotoPicker(const QString& libraryFolder, QObject* parent)
    : ui::ViewController(parent), m_folder(libraryFolder) {
    setTitle(QStringLiteral("Photos"));
    // The library is scanned only here, so files added later need a new picker to appear.
    m_items = mediaBelow(m_folder);
    m_albums << Album{QStringLiteral("All Photos"), m_items};
    // Only direct sub-folders become albums, each gathering media from its whole subtree. Files
    // lying directly in the library folder appear only under All Photos.
    const QStringList folders = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable,
                                                         QDir::Name | QDir::IgnoreCase);
    for (const QString& name : folders)
        m_albums << Album{name, mediaBelow(QDir(m_folder).filePath(name))};
    auto* cancelItem = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancelItem->onTap = [this](ui::BarButtonItem*) { cancel(); };
    navigationItem().setLeftBarButtonItem(cancelItem);
    navigationItem().setRightBarButtonItem(makeDoneItem(this));
}

PhotoPicker::~PhotoPicker() = default;

ui::BarButtonItem* PhotoPicker::makeDoneItem(QObject* owner) {
    auto* doneItem = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, owner);
    // A grid's Done item can outlive the picker, so the picker is held weakly and a late tap does
    // nothing.
    QPointer<PhotoPicker> self(this);
    doneItem->onTap = [self](ui::BarButtonItem*) {
        if (self)
            self->done();
    };
    return doneItem;
}

bool PhotoPicker::isPhoto(const QString& path) {
    return kPhotoExtensions.contains(ext(path));
}

bool PhotoPicker::isVideo(const QString& path) {
    return kVideoExtensions.contains(ext(path));
}

QImage PhotoPicker::screenSizedImage(const QString& path, const QSize& bounds) {
    QImageReader reader(path);
    // The orientation tag is applied first, so the bounds check measures the upright image.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // The image is only ever shrunk: one within bounds on both sides keeps its size, and a failed
    // read returns the null image.
    if (image.width() > bounds.width() || image.height() > bounds.height())
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage PhotoPicker::videoTile(int size) {
    QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(60, 60, 60));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    const QPointF c(size / 2.0, size / 2.0);
    // For example, size 96 gives r 16 and points (32,32), (32,64) and (64,48), a play triangle
    // pointing right.
    const double r = size / 6.0;
    p.drawPolygon(QPolygonF({c + QPointF(-r, -r), c + QPointF(-r, r), c + QPointF(r, 0)}));
    return tile;
}

// --- The album list ---

void PhotoPicker::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    albumTable = new ui::TableView(ui::TableView::Style::Plain, view);
    albumTable->setObjectName(QStringLiteral("albumList"));
    albumTable->setRowHeight(kAlbumRowHeight);
    albumTable->setDataSource(this);
    albumTable->setDelegate(this);
    layout->addWidget(albumTable);
    setView(view);
    // The cover of each non-empty album starts decoding early, so its row gains a picture when
    // thumbnailReady reloads the table.
    for (const Album& album : m_albums)
        if (!album.items.isEmpty())
            requestThumbnail(album.items.first());
}

void PhotoPicker::viewWillAppear(bool) {
    // Album covers decoded while another page was on screen appear after this reload.
    if (albumTable)
        albumTable->reloadData();
}

int PhotoPicker::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return int(m_albums.size());
}

ui::TableViewCell* PhotoPicker::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                               const ui::IndexPath& ip) {
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("album"));
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
    // An out-of-range row gets an empty cell showing only the disclosure arrow.
    if (ip.row < 0 || ip.row >= m_albums.size())
        return cell;
    const Album& album = m_albums.at(ip.row);
    QWidget* content = cell->contentView();
    const QString first = album.items.value(0);
    // The cover is the album's first item: a video tile, or the cached thumbnail. Before decoding
    // that thumbnail is null, and tile() then draws a plain grey square.
    const QImage cover = first.isEmpty()  ? QImage()
                         : isVideo(first) ? videoTile(kThumbnailSize)
                                          : thumbnail(first);
    auto* image = new ui::ImageView(ui::Image(tile(cover, 56).toImage()), content);
    image->setGeometry(6, 4, 56, 56);
    auto* name = new ui::Label(QStringLiteral("%1 (%2)").arg(album.name).arg(album.items.size()), content);
    QFont font = name->font();
    font.setBold(true);
    font.setPixelSize(17);
    name->setTextFont(font);
    // The label starts 74 px in, clear of the 56 px picture, and stops 36 px short of the table's
    // right edge.
    name->setGeometry(74, 0, table->width() - 110, kAlbumRowHeight);
    return cell;
}

void PhotoPicker::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    // Deselecting at once leaves no highlighted row when the user comes back from the grid.
    table->deselectRowAtIndexPath(ip, true);
    openAlbum(ip.row);
}

PhotoAlbumGrid* PhotoPicker::openAlbum(int index) {
    auto* nav = navigationController();
    if (index < 0 || index >= m_albums.size() || !nav)
        return nullptr;
    // The navigation controller takes the grid. m_grid is a QPointer, so once that grid is
    // destroyed, selection and thumbnail updates stop reaching it.
    auto grid = std::make_unique<PhotoAlbumGrid>(*this, index);
    m_grid = grid.get();
    nav->pushViewController(std::move(grid), true);
    return m_grid;
}

// --- Selection ---

void PhotoPicker::setItemSelected(int index, bool selected) {
    // Indices outside items() are ignored.
    if (index >= 0 && index < m_items.size())
        setSelected(m_items[index], selected);
}

void PhotoPicker::setSelected(const QString& path, bool selected) {
    // Selection is kept by path, so a file picked in one album shows as picked in every album that
    // holds it.
    if (selected)
        m_selected.insert(path);
    else
        m_selected.remove(path);
    // This pushes the change into the open grid's tiles. When the change came from that grid, its
    // m_syncing guard makes this call return at once.
    if (m_grid)
        m_grid->syncSelection();
}

QList<PickedMedia> PhotoPicker::selectedMedia() const {
    QList<PickedMedia> out;
    // Walking m_items rather than the set gives library order: picking c and then a yields a, c.
    for (const QString& path : m_items)
        if (m_selected.contains(path))
            out << PickedMedia{isVideo(path) ? PickedMedia::Kind::Video : PickedMedia::Kind::Photo, path};
    return out;
}

void PhotoPicker::done() {
    const QList<PickedMedia> picked = selectedMedia();
    // Without a handler Done does nothing; it never dismisses the picker itself.
    if (onDone)
        onDone(this, picked);
}

void PhotoPicker::cancel() {
    if (onCancel) {
        onCancel(this);
        return;
    }
    // Inside a navigation controller, that controller is what was presented, so its presenter is
    // asked. With no presenter nothing happens.
    ui::ViewController* shown =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    if (ui::ViewController* presenter = shown->presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

// --- Thumbnails ---

void PhotoPicker::requestThumbnail(const QString& path) {
    // m_requested is never cleared, so each path is decoded at most once per picker, even when
    // decoding fails. Videos are never decoded.
    if (isVideo(path) || m_requested.contains(path))
        return;
    m_requested.insert(path);
    // thumbnailReady lowers the count for failed reads too, so it returns to zero once all results
    // are in.
    ++m_pending;
    // Decoded at thumbnail size on a worker; the result comes back to the GUI thread.
    QPointer<PhotoPicker> self(this);
    // The worker captures only a weak pointer and the path and touches no picker state, so a
    // picker destroyed meanwhile just loses the result.
    QThreadPool::globalInstance()->start([self, path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // The target just covers a 96 square: 4000x3000 becomes 128x96. An unreadable size passes
        // an invalid QSize on.
        const QSize full = reader.size();
        // Smoothly whatever the format: a 1-bit picture read scaled turns to noise.
        const QImage thumb = imaging::ImageDecoder::readScaled(
            reader, full.isValid()
                        ? full.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatioByExpanding)
                        : QSize());
        // The call is queued on the application object, which lives on the GUI thread, so
        // thumbnailReady runs there, and the weak pointer is checked then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, thumb] {
                if (self)
                    self->thumbnailReady(path, thumb);
            },
            Qt::QueuedConnection);
    });
}

void PhotoPicker::thumbnailReady(const QString& path, const QImage& image) {
    --m_pending;
    // A failed decode is not cached, so its tile stays blank.
    if (image.isNull())
        return;
    // Caching before the grid is told lets grids built later pick up the image in loadView without
    // a new request.
    m_thumbnails.insert(path, image);
    if (m_grid)
        m_grid->showThumbnail(path, image);
    // The table reloads only when the image is some album's cover, and at most once per result.
    if (albumTable)
        for (const Album& album : m_albums)
            if (album.items.value(0) == path) {
                albumTable->reloadData();
                break;
            }
}

// --- An album's grid ---

PhotoAlbumGrid::PhotoAlbumGrid(PhotoPicker& picker, int album, QObject* parent)
    : ui::ViewController(parent), m_picker(&picker), m_album(album),
      m_paths(picker.albums().value(album).items) {
    // An out-of-range album index gives an empty title and no tiles, because value() returns a
    // default Album.
    setTitle(picker.albums().value(album).name);
    // Each grid carries its own Done item, and it finishes the whole picker.
    navigationItem().setRightBarButtonItem(picker.makeDoneItem(this));
}

void PhotoAlbumGrid::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QListWidget(view);
    m_grid->setObjectName(QStringLiteral("photoGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setIconSize({PhotoPicker::kThumbnailSize, PhotoPicker::kThumbnailSize});
    m_grid->setGridSize({PhotoPicker::kThumbnailSize + 10, PhotoPicker::kThumbnailSize + 10});
    // MultiSelection toggles a tile on each plain click, matching the picker's set of picked
    // paths.
    m_grid->setSelectionMode(QAbstractItemView::MultiSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setItemDelegate(new TileDelegate(m_grid));
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Watching the list's resize lets eventFilter refit the columns to the new width.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid);
    setView(view);

    // The blank and video pixmaps are built once and shared by every tile that needs them.
    const QPixmap blank = tile({}, PhotoPicker::kThumbnailSize);
    const QPixmap video = QPixmap::fromImage(PhotoPicker::videoTile(PhotoPicker::kThumbnailSize));
    for (const QString& path : m_paths) {
        auto* item = new QListWidgetItem(m_grid);
        item->setToolTip(QFileInfo(path).fileName());
        if (PhotoPicker::isVideo(path)) {
            item->setIcon(video);
            continue;
        }
        // Cached thumbnails show at once. The rest start blank and are requested, and
        // showThumbnail replaces them later.
        const QImage ready = m_picker ? m_picker->thumbnail(path) : QImage();
        item->setIcon(ready.isNull() ? blank : tile(ready, PhotoPicker::kThumbnailSize));
        if (ready.isNull() && m_picker)
            m_picker->requestThumbnail(path);
    }
    // Picks made in other albums appear before the change signal is connected, so this first sync
    // writes nothing back.
    syncSelection();
    // Any change copies every tile's state into the picker. Item i matches m_paths[i] because both
    // come from the loop above, and m_syncing keeps the picker's callback into syncSelection from
    // running mid-loop.
    connect(m_grid, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_syncing || !m_picker || !m_grid)
            return;
        m_syncing = true;
        for (int i = 0; i < m_grid->count(); ++i)
            m_picker->setSelected(m_paths[i], m_grid->item(i)->isSelected());
        m_syncing = false;
    });
}

bool PhotoAlbumGrid::eventFilter(QObject* watched, QEvent* event) {
    // As many whole columns as fit, at least four on a phone, the tiles filling the width.
    if (watched == m_grid && event->type() == QEvent::Resize) {
        // The viewport follows later: the new width less room for the scroll bar.
        const int width = static_cast<QResizeEvent*>(event)->size().width() -
                          m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 6;
        const int columns = std::max(4, width / (PhotoPicker::kThumbnailSize + 10));
        // Cells never shrink below 24 px, however narrow the list gets.
        const int cell = std::max(24, width / columns);
        m_grid->setGridSize({cell, cell});
        m_grid->setIconSize({cell - 4, cell - 4});
    }
    return ui::ViewController::eventFilter(watched, event);
}

void PhotoAlbumGrid::setItemSelected(int index, bool selected) {
    // The index refers to this album's paths, unlike the picker's setItemSelected, which indexes
    // All Photos.
    if (m_picker && index >= 0 && index < m_paths.size())
        m_picker->setSelected(m_paths[index], selected);
}

void PhotoAlbumGrid::syncSelection() {
    // This is skipped while the grid's change handler is copying its own state into the picker.
    if (!m_grid || !m_picker || m_syncing)
        return;
    m_syncing = true;
    // Each setSelected emits itemSelectionChanged, which m_syncing turns into a no-op.
    for (int i = 0; i < m_grid->count(); ++i)
        m_grid->item(i)->setSelected(m_picker->isSelected(m_paths[i]));
    m_syncing = false;
}

void PhotoAlbumGrid::showThumbnail(const QString& path, const QImage& image) {
    if (!m_grid)
        return;
    // A path outside this album, such as another album's cover, is ignored.
    const qsizetype index = m_paths.indexOf(path);
    if (QListWidgetItem* item = index >= 0 ? m_grid->item(int(index)) : nullptr)
        item->setIcon(tile(image, PhotoPicker::kThumbnailSize));
}

} // namespace widgets
