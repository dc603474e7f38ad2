#include "widgets/PhotoPicker.h"

#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QRunnable>
#include <QThreadPool>
#include <QVBoxLayout>

namespace widgets {

namespace {
const QStringList kPhotoExtensions = {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp", "heic"};
const QStringList kVideoExtensions = {"mov", "mp4", "m4v", "3gp", "avi", "mkv"};

QString ext(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// A grey tile with a play mark for videos (their frames are not decoded here).
QImage videoTile(int size) {
    QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(60, 60, 60));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    const QPointF c(size / 2.0, size / 2.0);
    const double r = size / 6.0;
    p.drawPolygon(QPolygonF({c + QPointF(-r, -r), c + QPointF(-r, r), c + QPointF(r, 0)}));
    return tile;
}
} // namespace

PhotoPicker::PhotoPicker(const QString& libraryFolder, QObject* parent)
    : ui::ViewController(parent), m_folder(libraryFolder) {
    setTitle(QStringLiteral("Photos"));
    QDirIterator it(m_folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isPhoto(path) || isVideo(path))
            m_items << path;
    }
    m_items.sort(Qt::CaseInsensitive);
    auto* cancelItem = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancelItem->onTap = [this](ui::BarButtonItem*) { cancel(); };
    auto* doneItem = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    doneItem->onTap = [this](ui::BarButtonItem*) { done(); };
    navigationItem().setLeftBarButtonItem(cancelItem);
    navigationItem().setRightBarButtonItem(doneItem);
}

PhotoPicker::~PhotoPicker() = default;

bool PhotoPicker::isPhoto(const QString& path) {
    return kPhotoExtensions.contains(ext(path));
}

bool PhotoPicker::isVideo(const QString& path) {
    return kVideoExtensions.contains(ext(path));
}

QImage PhotoPicker::screenSizedImage(const QString& path, const QSize& bounds) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.width() > bounds.width() || image.height() > bounds.height())
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void PhotoPicker::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QListWidget(view);
    m_grid->setObjectName(QStringLiteral("photoGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setIconSize({kThumbnailSize, kThumbnailSize});
    m_grid->setGridSize({kThumbnailSize + 12, kThumbnailSize + 12});
    m_grid->setSelectionMode(QAbstractItemView::MultiSelection);
    m_grid->setSpacing(4);
    // A picked item is framed in the bar colour.
    m_grid->setStyleSheet(
        QStringLiteral("QListWidget::item { border: 3px solid transparent; border-radius: 4px; }"
                       "QListWidget::item:selected { border-color: #5193ce; background: #d6e6f5; }"));
    layout->addWidget(m_grid);
    setView(view);

    QPixmap blank(kThumbnailSize, kThumbnailSize);
    blank.fill(QColor(220, 220, 220));
    const QImage video = videoTile(kThumbnailSize);
    for (int i = 0; i < m_items.size(); ++i) {
        auto* item = new QListWidgetItem(m_grid);
        item->setToolTip(QFileInfo(m_items[i]).fileName());
        if (isVideo(m_items[i])) {
            item->setIcon(QPixmap::fromImage(video));
            continue;
        }
        item->setIcon(blank);
        ++m_pending;
        // Decoded at thumbnail size on a worker; the result comes back to the GUI thread.
        QPointer<PhotoPicker> self(this);
        const QString path = m_items[i];
        QThreadPool::globalInstance()->start([self, i, path] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            if (full.isValid())
                reader.setScaledSize(full.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio));
            const QImage thumb = reader.read();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, i, thumb] {
                    if (self)
                        self->thumbnailReady(i, thumb);
                },
                Qt::QueuedConnection);
        });
    }
}

void PhotoPicker::thumbnailReady(int index, const QImage& image) {
    --m_pending;
    if (!m_grid || image.isNull())
        return;
    if (QListWidgetItem* item = m_grid->item(index))
        item->setIcon(QPixmap::fromImage(image));
}

void PhotoPicker::setItemSelected(int index, bool selected) {
    view(); // the grid holds the selection
    if (QListWidgetItem* item = m_grid ? m_grid->item(index) : nullptr)
        item->setSelected(selected);
}

QList<PickedMedia> PhotoPicker::selectedMedia() const {
    QList<PickedMedia> out;
    if (!m_grid)
        return out;
    for (int i = 0; i < m_grid->count(); ++i)
        if (m_grid->item(i)->isSelected())
            out << PickedMedia{isVideo(m_items[i]) ? PickedMedia::Kind::Video : PickedMedia::Kind::Photo,
                               m_items[i]};
    return out;
}

void PhotoPicker::done() {
    const QList<PickedMedia> picked = selectedMedia();
    if (onDone)
        onDone(this, picked);
}

void PhotoPicker::cancel() {
    if (onCancel) {
        onCancel(this);
        return;
    }
    ui::ViewController* shown =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    if (ui::ViewController* presenter = shown->presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

} // namespace widgets
