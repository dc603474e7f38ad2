/*
 * Shows page thumbnails in an icon-mode list. PdfThumbnailModel renders a page only when the view
 * first asks for its picture, puts it on white paper and caches it by page number.
 * ThumbnailDelegate draws the picture, a frame and the page number in each cell.
 * PdfThumbnailsPanel widens the cells to fill the viewport on each resize, centres a followed
 * page, and emits pageActivated with the clicked row as the page index.
 */
#include "pdf/PdfThumbnailsPanel.h"

#include "pdf/ViewerStyle.h"

#include <QEvent>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace pdf {
namespace {

// This is the delegate's size and the starting grid cell. fitGrid changes only its width.
const QSize kCell(150, 196);
// A column may give up a little of the cell's margin before the grid drops a column.
constexpr int kNarrowestColumn = 140;
// The gap kept on each side of the rows when fitGrid works out the column width.
constexpr int kInset = 12;

// A page picture with a hairline frame and its number below; the current page is outlined.
class ThumbnailDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kCell; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        const QRect cell = option.rect;
        // Without a picture, a white 110 by kThumbnailHeight placeholder is drawn instead.
        QSize size = image.isNull() ? QSize(110, PdfThumbnailModel::kThumbnailHeight) : image.size();
        // The picture is centred horizontally and sits 8 pixels below the cell's top.
        const QRect frame(cell.left() + (cell.width() - size.width()) / 2, cell.top() + 8, size.width(),
                          size.height());
        if (image.isNull())
            p->fillRect(frame, Qt::white);
        else
            p->drawImage(frame.topLeft(), image);
        const bool current = option.state & QStyle::State_Selected;
        p->setPen(current ? QPen(ViewerStyle::tint(), 3) : QPen(QColor(0xc7, 0xc7, 0xcc), 1));
        p->setBrush(Qt::NoBrush);
        // The current page gets a 3-pixel outline just outside the picture; other pages get a
        // 1-pixel line inside its edge.
        p->drawRect(current ? frame.adjusted(-2, -2, 1, 1) : frame.adjusted(0, 0, -1, -1));
        p->setPen(current ? ViewerStyle::tint() : ViewerStyle::secondaryText());
        QFont font = option.font;
        font.setPixelSize(13);
        font.setBold(current);
        p->setFont(font);
        // The page number goes 4 pixels below the frame, in the rest of the cell.
        p->drawText(QRect(cell.left(), frame.bottom() + 4, cell.width(), cell.bottom() - frame.bottom() - 4),
                    Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

} // namespace

PdfThumbnailModel::PdfThumbnailModel(QPdfDocument* document, QObject* parent)
    : QAbstractListModel(parent), m_doc(document) {}

int PdfThumbnailModel::rowCount(const QModelIndex& parent) const {
    // Once the document is destroyed, the QPointer reads null and the model reports no rows.
    return parent.isValid() || !m_doc ? 0 : m_doc->pageCount();
}

QVariant PdfThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_doc)
        return {};
    const int page = index.row();
    if (role == Qt::DisplayRole)
        return QLocale().toString(page + 1);
    if (role != Qt::DecorationRole)
        return {};
    // A cached picture skips rendering.
    if (const QImage* cached = m_cache.object(page))
        return *cached;
    QSizeF points = m_doc->pagePointSize(page);
    // A page that reports no size is drawn as if it were 612 by 792 points.
    if (points.isEmpty())
        points = QSizeF(612, 792);
    // The page is fitted inside 130 by 150, keeping its shape: 612x792 points gives 116x150.
    const QSize size = points.scaled(QSizeF(130, kThumbnailHeight), Qt::KeepAspectRatio).toSize();
    QImage rendered = m_doc->render(page, size);
    // Counts real renders, so renderCount shows how often the cache missed.
    ++m_renders;
    // The render is painted onto white, so transparent areas show as paper; RGB32 carries no
    // alpha.
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    painter.end();
    // QCache takes ownership of the copy. At cost 1 each, it holds up to 120 pictures and drops
    // the least recently used.
    m_cache.insert(page, new QImage(paper));
    return paper;
}

PdfThumbnailsPanel::PdfThumbnailsPanel(QPdfDocument* document, QWidget* parent)
    : QWidget(parent), m_model(new PdfThumbnailModel(document, this)), m_view(new QListView(this)) {
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ThumbnailDelegate(m_view));
    m_view->setViewMode(QListView::IconMode);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setUniformItemSizes(true);
    // This is the starting cell; fitGrid widens it once the viewport has a size.
    m_view->setGridSize(kCell);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }") +
                          ViewerStyle::scrollBarStyleSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit pageActivated(index.row()); });
    // The viewport's width is what the grid must fill, so its resizes are watched.
    m_view->viewport()->installEventFilter(this);
}

bool PdfThumbnailsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitGrid();
    return QWidget::eventFilter(watched, event);
}

void PdfThumbnailsPanel::fitGrid() {
    // The view keeps a small inset on each side of its rows.
    const int room = m_view->viewport()->width() - 2 * kInset;
    if (room <= 0)
        return;
    const int columns = std::max(1, room / kNarrowestColumn);
    const QSize grid(room / columns, kCell.height());
    // An unchanged grid skips the relayout.
    if (m_view->gridSize() == grid)
        return;
    m_view->setGridSize(grid);
    m_view->doItemsLayout(); // now, not on a later turn of the loop, so no frame shows the old grid
}

void PdfThumbnailsPanel::followPage(int page) {
    const QModelIndex index = m_model->index(page);
    // A page outside the document is ignored.
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

} // namespace pdf
