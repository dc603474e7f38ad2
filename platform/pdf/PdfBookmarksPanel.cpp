/*
 * Lists the bookmarked pages with a bookmark icon, or shows a notice when there are none. Each row
 * keeps its page number in Qt::UserRole, and a click emits that number through pageActivated.
 * setBookmarks rebuilds the whole list on each call.
 */
#include "pdf/PdfBookmarksPanel.h"

#include "pdf/ViewerStyle.h"

#include "foundation/Localized.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace pdf {

PdfBookmarksPanel::PdfBookmarksPanel(QWidget* parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_empty(new QLabel(this)) {
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(18, 18));
    m_list->setStyleSheet(
        QStringLiteral("QListWidget { font-size: 15px; background: transparent; }"
                       "QListWidget::item { padding: 9px 6px; border-bottom: 1px solid #e5e5ea; }"
                       "QListWidget::item:selected { background: rgba(26,111,216,0.14); color: black; }") +
        ViewerStyle::scrollBarStyleSheet());
    ViewerStyle::styleEmptyNotice(m_empty, fnd::Localized::string(QStringLiteral("pdfviewer_noBookmarks")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    layout->addWidget(m_empty);
    // The page comes from the item data set in setBookmarks, not from the row, so a label may read
    // anything.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit pageActivated(item->data(Qt::UserRole).toInt()); });
    // Starts in the empty state; the empty label function is never called because there are no
    // pages to label.
    setBookmarks({}, {});
}

void PdfBookmarksPanel::setBookmarks(const QList<int>& pages,
                                     const std::function<QString(int)>& labelForPage) {
    m_list->clear();
    const QIcon icon = ViewerStyle::icon(QStringLiteral("viewer-bookmark-filled"));
    for (const int page : pages) {
        auto* item = new QListWidgetItem(icon, labelForPage(page), m_list);
        item->setData(Qt::UserRole, page);
    }
    // Exactly one of the list and the notice is visible.
    m_list->setVisible(!pages.isEmpty());
    m_empty->setVisible(pages.isEmpty());
}

} // namespace pdf
