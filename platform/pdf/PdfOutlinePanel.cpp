/*
 * Shows the document outline from QPdfBookmarkModel as a tree, or a notice when it has no entries.
 * EntryDelegate paints each row as a title with a right-aligned page number. Clicks emit the
 * entry's zero-based page through pageActivated, and followPage moves the selection to match the
 * page being read. refresh runs on every model reset, so visibility follows the loaded document.
 */
#include "pdf/PdfOutlinePanel.h"

#include "pdf/ViewerStyle.h"

#include "foundation/Localized.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

namespace pdf {
namespace {
// The model's page role holds a zero-based page index.
constexpr int kPageRole = int(QPdfBookmarkModel::Role::Page);

// An entry's title, with its page number right-aligned as in a printed table of contents.
class EntryDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        constexpr int kNumberWidth = 48;
        QStyleOptionViewItem titleOption = option;
        // The title is painted in a rect narrowed by 48 px so it never runs under the number.
        titleOption.rect.setRight(option.rect.right() - kNumberWidth);
        QStyledItemDelegate::paint(p, titleOption, index);
        p->save();
        p->setPen(ViewerStyle::secondaryText());
        // The number box ends 8 px short of the row edge, leaving right padding; the page is shown
        // one-based in the locale's digits, so index 0 reads 1.
        p->drawText(QRect(option.rect.right() - kNumberWidth, option.rect.top(), kNumberWidth - 8,
                          option.rect.height()),
                    Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(index.data(kPageRole).toInt() + 1));
        p->restore();
    }
};
} // namespace

PdfOutlinePanel::PdfOutlinePanel(QPdfDocument* document, QWidget* parent)
    : QWidget(parent), m_model(new QPdfBookmarkModel(this)), m_tree(new QTreeView(this)),
      m_empty(new QLabel(this)) {
    m_model->setDocument(document);
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setItemDelegate(new EntryDelegate(m_tree));
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setUniformRowHeights(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setStyleSheet(
        QStringLiteral("QTreeView { font-size: 15px; background: transparent; }"
                       "QTreeView::item { padding: 7px 4px; }"
                       "QTreeView::item:selected { background: rgba(26,111,216,0.14); color: black; }") +
        ViewerStyle::scrollBarStyleSheet());
    ViewerStyle::styleEmptyNotice(m_empty, fnd::Localized::string(QStringLiteral("pdfviewer_noOutline")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addWidget(m_empty);

    connect(m_tree, &QTreeView::activated, this,
            [this](const QModelIndex& index) { emit pageActivated(index.data(kPageRole).toInt()); });
    connect(m_tree, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { emit pageActivated(index.data(kPageRole).toInt()); });
    // The model resets when its document's contents change; each reset redoes expansion and
    // visibility.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PdfOutlinePanel::refresh);
    refresh();
}

bool PdfOutlinePanel::isEmpty() const {
    return m_model->rowCount() == 0;
}

void PdfOutlinePanel::refresh() {
    // Depth 0 expands only the top-level entries, revealing their first level of children.
    m_tree->expandToDepth(0);
    m_tree->setVisible(!isEmpty());
    m_empty->setVisible(isEmpty());
}

void PdfOutlinePanel::followPage(int page) {
    QModelIndex best;
    // Walk in document order; entries are sorted by page in well-formed outlines.
    std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            // Pre-order walk, so the last match wins: with a chapter at page 10, its section at 12
            // and the next chapter at 20, page 15 selects the section. A child on the same page as
            // its parent also wins.
            if (index.data(kPageRole).toInt() <= page)
                best = index;
            visit(index);
        }
    };
    visit({});
    // If no entry starts at or before the page, the selection stays as it was.
    if (best.isValid())
        m_tree->setCurrentIndex(best);
}

} // namespace pdf
