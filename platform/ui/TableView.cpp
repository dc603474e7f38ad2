/*
 * Implements a scrolling list of sections of rows on a scroll area's viewport. A data source
 * supplies counts, titles and cells, and an optional delegate supplies heights, views and
 * reactions. rebuildLayout turns the source's answers into section bounds and row tops.
 * layoutVisible then gives cells only to rows that meet the viewport at m_offset, and returns
 * others to per-identifier pools for dequeueReusableCellWithIdentifier. Scrolling, selection,
 * delete confirmation and reordering all start in viewportEvent, and reloadData must follow any
 * change in the source's data, because every query reads the cached layout.
 */
#include "ui/TableView.h"

#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace ui {

namespace {
constexpr int kTapSlop = 8;
constexpr int kGroupedTitleHeader = 40;
constexpr int kGroupedGap = 12;
constexpr int kGroupedFooter = 32;
} // namespace

TableView::TableView(Style style, QWidget* parent) : QAbstractScrollArea(parent), m_style(style) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 7px; background: transparent; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0,0,0,80); border-radius: 3px; min-height: 30px; }"
        "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page { height: 0; "
        "background: none; }"));
    viewport()->setAutoFillBackground(true);
    setBackgroundColor(style == Style::Grouped ? Color::groupedBackground() : Color::white());
    // Grouped tables default to 46 px rows; setRowHeight later overrides this.
    if (style == Style::Grouped)
        m_rowHeight = 46;
}

TableView::~TableView() {
    // Cells and views are children of the viewport and go with it.
    m_visible.clear();
    m_pool.clear();
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_delegate = delegate;
    reloadData();
}

void TableView::setRowHeight(int height) {
    m_rowHeight = height;
    reloadData();
}

void TableView::setSeparatorColor(const QColor&) {
    viewport()->update();
}

void TableView::setBackgroundColor(const QColor& color) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, color);
    viewport()->setPalette(palette);
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return 0;
    // rowTops holds one more entry than there are rows, the last marking where the last row ends,
    // hence the −1.
    return int(m_sections[size_t(section)].rowTops.size()) - 1;
}

bool TableView::isValid(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 &&
           ip.row < numberOfRowsInSection(ip.section);
}

int TableView::rowsLeft() const {
    if (m_style == Style::Plain)
        return 0;
    // Grouped rows are inset 10 px each side, or 44 px when Device::isPad() and the viewport is
    // wider than 500 px.
    return fnd::Device::isPad() && viewport()->width() > 500 ? 44 : 10;
}

int TableView::rowsWidth() const {
    return qMax(0, viewport()->width() - 2 * rowsLeft());
}

int TableView::maxOffset() const {
    // Never below minOffset, so short content can't scroll down. For example, content 900 with
    // bottom inset 50 in a 400 px viewport gives 550.
    return qMax(minOffset(), m_contentHeight + m_inset.bottom() - viewport()->height());
}

// Layout ------------------------------------------------------------------------------

void TableView::clearSectionViews() {
    for (Section& section : m_sections) {
        // Views the delegate supplied are deleted too, so each rebuild asks the delegate for fresh
        // ones; deleting a null pointer does nothing.
        delete section.headerView.data();
        delete section.footerView.data();
    }
}

QWidget* TableView::makeTitleView(const QString& title, bool header) {
    // Grouped headers are bold, bottom-aligned and indented with the rows, and grouped footers
    // wrap centred. Plain titles get a gradient bar.
    auto* label = new Label(title, viewport());
    if (m_style == Style::Grouped) {
        label->setFont(header ? Font::boldSystem(15) : Font::system(13));
        label->setTextColor(QColor(0x4c, 0x56, 0x61));
        label->setContentsMargins(rowsLeft() + 8, header ? 8 : 0, 8, 0);
        label->setAlignment(header ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignHCenter | Qt::AlignTop);
        if (!header)
            label->setNumberOfLines(0);
        label->setAutoFillBackground(false);
    } else {
        label->setFont(Font::boldSystem(14));
        label->setTextColor(QColor(0x4a, 0x56, 0x63));
        label->setContentsMargins(12, 0, 12, 0);
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral(
            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef2f6, "
            "stop:1 #e1e7ed); border-top: 1px solid #d3dae1; border-bottom: 1px solid #d3dae1;"));
    }
    return label;
}

void TableView::rebuildLayout() {
    clearSectionViews();
    m_sections.clear();
    const int sections = m_dataSource ? qMax(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
    // Sections start below the table header, at its size hint height, or at its current height
    // when the hint is zero or less.
    int y = m_tableHeader ? m_tableHeader->sizeHint().height() : 0;
    if (m_tableHeader && m_tableHeader->height() > 0 && m_tableHeader->sizeHint().height() <= 0)
        y = m_tableHeader->height();
    const bool grouped = m_style == Style::Grouped;
    for (int s = 0; s < sections; ++s) {
        Section section;
        section.top = y;
        section.headerTitle = m_dataSource->tableViewTitleForHeaderInSection(this, s);
        section.footerTitle = m_dataSource->tableViewTitleForFooterInSection(this, s);
        if (m_delegate)
            section.headerView = m_delegate->tableViewViewForHeaderInSection(this, s);
        // A delegate's view wins over a title, and a title without a view gets a generated label.
        if (!section.headerView && !section.headerTitle.isEmpty())
            section.headerView = makeTitleView(section.headerTitle, true);
        if (m_delegate)
            section.footerView = m_delegate->tableViewViewForFooterInSection(this, s);
        if (!section.footerView && !section.footerTitle.isEmpty())
            section.footerView = makeTitleView(section.footerTitle, false);
        // Each section view becomes a viewport child, hidden until layoutVisible finds it on
        // screen.
        for (QWidget* view : {section.headerView.data(), section.footerView.data()})
            if (view) {
                view->setParent(viewport());
                view->hide();
            }
        // A negative height, or no delegate, means automatic. A titled label takes the fixed title
        // height, other views their own size, and a section with no view a 12 px gap when grouped
        // or nothing when plain.
        double header = m_delegate ? m_delegate->tableViewHeightForHeaderInSection(this, s) : -1;
        if (header < 0) {
            if (!section.headerTitle.isEmpty() && section.headerView &&
                section.headerView->inherits("ui::Label"))
                header = grouped ? kGroupedTitleHeader : m_sectionHeaderHeight;
            else if (section.headerView)
                header = qMax(section.headerView->sizeHint().height(), section.headerView->height());
            else
                header = grouped ? kGroupedGap : 0;
        }
        section.headerHeight = int(header);
        const int rows = qMax(0, m_dataSource->tableViewNumberOfRowsInSection(this, s));
        // Worked example: 3 rows of 44 under a 22 px header at y = 0 give rowTops {22, 66, 110,
        // 154}.
        section.rowTops.resize(size_t(rows) + 1);
        int rowY = y + section.headerHeight;
        for (int r = 0; r < rows; ++r) {
            section.rowTops[size_t(r)] = rowY;
            double h = m_delegate ? m_delegate->tableViewHeightForRowAtIndexPath(this, {s, r}) : -1;
            rowY += h < 0 ? m_rowHeight : int(h);
        }
        // The closing entry ends the section's last row and is where its footer begins.
        section.rowTops[size_t(rows)] = rowY;
        double footer = m_delegate ? m_delegate->tableViewHeightForFooterInSection(this, s) : -1;
        if (footer < 0) {
            if (section.footerView && !section.footerTitle.isEmpty())
                footer = grouped ? kGroupedFooter : m_sectionHeaderHeight;
            else if (section.footerView)
                footer = qMax(section.footerView->sizeHint().height(), section.footerView->height());
            else
                footer = grouped ? kGroupedGap : 0;
        }
        section.footerHeight = int(footer);
        section.bottom = rowY + section.footerHeight;
        y = section.bottom;
        m_sections.push_back(std::move(section));
    }
    if (m_tableFooter)
        y += qMax(m_tableFooter->sizeHint().height(), m_tableFooter->height());
    m_contentHeight = y;
    syncScrollBar();
}

void TableView::syncScrollBar() {
    // m_syncing stops the bar's own value change from coming back through scrollContentsBy while
    // range and value are set.
    m_syncing = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(minOffset(), maxOffset());
    bar->setPageStep(viewport()->height());
    bar->setValue(qBound(minOffset(), m_offset, maxOffset()));
    // Only a list longer than the screen shows its (slim) indicator.
    const auto policy = maxOffset() > qMax(0, minOffset()) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    m_syncing = false;
}

void TableView::layoutVisible() {
    // Guards against re-entry from callbacks run during the pass, such as the source and delegate
    // calls inside makeCell.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int top = m_offset;
    const int bottom = m_offset + viewport()->height();
    std::set<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& section = m_sections[size_t(s)];
        // Sections lying wholly above or below the viewport add no rows, while sections that only
        // touch an edge still count.
        if (section.bottom < top || section.top > bottom)
            continue;
        const auto& tops = section.rowTops;
        const int rows = int(tops.size()) - 1;
        // First row whose end is below the top edge.
        auto first = std::upper_bound(tops.begin() + 1, tops.end(), top);
        // Starts at the row spanning top and stops at the first row starting at or below bottom.
        // With tops {0, 44, 88, 132} and top 50, upper_bound finds 88, so r starts at 1.
        for (int r = int(first - tops.begin()) - 1; r < rows && tops[size_t(r)] < bottom; ++r)
            if (r >= 0)
                wanted.insert({s, r});
    }
    // Cells leaving the screen go back to the pool before new ones are made, so the source can
    // dequeue them at once.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.count(it->first)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // Only rows newly on screen get a cell, and rows kept from the last pass keep theirs without
    // asking the source again.
    for (const IndexPath& ip : wanted)
        if (!m_visible.count(ip))
            m_visible[ip] = makeCell(ip);
    const int left = rowsLeft();
    const int width = rowsWidth();
    for (const auto& [ip, cell] : m_visible) {
        const QRect r = rectForRowAtIndexPath(ip);
        // Content y minus the offset gives viewport y, so a row at 300 with offset 250 sits at 50.
        cell->setGeometry(left, r.top() - m_offset, width, r.height());
    }
    for (const Section& section : m_sections) {
        if (QWidget* header = section.headerView) {
            const int y = headerViewTop(section);
            header->setGeometry(0, y, viewport()->width(), section.headerHeight);
            // A header shows when any part of it lies inside the viewport at its possibly pinned
            // position.
            const bool shown =
                section.headerHeight > 0 && y < viewport()->height() && y + section.headerHeight > 0;
            header->setVisible(shown);
            // A pinned header lies over the rows scrolling under it.
            if (shown && m_style == Style::Plain)
                header->raise();
        }
        if (QWidget* footer = section.footerView) {
            const int y = section.bottom - section.footerHeight;
            footer->setGeometry(0, y - m_offset, viewport()->width(), section.footerHeight);
            // Footers are tested in content coordinates against top and bottom, whereas the
            // header's y is already a viewport position.
            footer->setVisible(section.footerHeight > 0 && y < bottom && section.bottom > top);
        }
    }
    if (m_tableHeader) {
        // Table header and footer scroll with the content, and the footer is anchored to the end
        // of the content height.
        m_tableHeader->setGeometry(0, -m_offset, viewport()->width(),
                                   qMax(m_tableHeader->sizeHint().height(), m_tableHeader->height()));
        m_tableHeader->show();
    }
    if (m_tableFooter) {
        const int h = qMax(m_tableFooter->sizeHint().height(), m_tableFooter->height());
        m_tableFooter->setGeometry(0, m_contentHeight - h - m_offset, viewport()->width(), h);
        m_tableFooter->show();
    }
    // Content subviews keep content-coordinate rects; a width of 0 becomes the full viewport
    // width.
    for (const auto& [view, rect] : m_contentSubviews)
        if (view)
            view->setGeometry(
                rect.translated(0, -m_offset).adjusted(0, 0, rect.width() > 0 ? 0 : viewport()->width(), 0));
    m_inLayout = false;
}

TableViewCell* TableView::makeCell(const IndexPath& ip) {
    // Without a source, or when it returns null, a default cell stands in, so every visible row
    // has a widget.
    TableViewCell* cell = m_dataSource ? m_dataSource->tableViewCellForRowAtIndexPath(this, ip) : nullptr;
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, {});
    // Reparenting only when needed leaves a dequeued cell already on the viewport as it is.
    if (cell->parentWidget() != viewport())
        cell->setParent(viewport());
    configure(cell, ip);
    if (m_delegate)
        m_delegate->tableViewWillDisplayCellForRowAtIndexPath(this, cell, ip);
    cell->show();
    return cell;
}

void TableView::configure(TableViewCell* cell, const IndexPath& ip) {
    const bool editable = m_dataSource && m_dataSource->tableViewCanEditRowAtIndexPath(this, ip);
    const EditingStyle style =
        m_delegate ? m_delegate->tableViewEditingStyleForRowAtIndexPath(this, ip) : EditingStyle::Delete;
    // An editable row shows either the selection circle or, for the Delete style, the delete
    // control, and never both.
    const bool circle =
        editable && (m_allowsMultipleSelectionDuringEditing || style == EditingStyle::MultiSelect);
    cell->setShowsEditControl(circle);
    cell->setShowsDeleteControl(editable && !circle && style == EditingStyle::Delete);
    cell->setShowsReorderControl(m_dataSource && m_dataSource->tableViewCanMoveRowAtIndexPath(this, ip));
    cell->setEditing(m_editing && editable);
    cell->setSelected(m_selected.count(ip) > 0);
    // Edge flags let grouped cells round only their outer corners, and a one-row section gets
    // First and Last together.
    int edges = TableViewCell::Middle;
    if (ip.row == 0)
        edges |= TableViewCell::First;
    if (ip.row == numberOfRowsInSection(ip.section) - 1)
        edges |= TableViewCell::Last;
    cell->setGroupEdges(edges, m_style == Style::Grouped);
}

void TableView::enqueue(TableViewCell* cell) {
    cell->hide();
    cell->setSelected(false);
    // A cell without an identifier is never reused (its screen may keep it), nor is one twice.
    if (cell->reuseIdentifier().isEmpty())
        return;
    QList<TableViewCell*>& pool = m_pool[cell->reuseIdentifier()];
    if (pool.contains(cell))
        return;
    // A source that makes new cells instead of reusing them must not fill the pool without end.
    if (pool.size() >= kMaxPooledCells) {
        cell->deleteLater();
        return;
    }
    pool.append(cell);
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->isEmpty())
        return nullptr;
    TableViewCell* cell = it->takeLast();
    // Reset happens before the source configures the cell again; an unknown or empty pool yields
    // null, so the source makes a new cell.
    cell->prepareForReuse();
    return cell;
}

void TableView::reloadData() {
    // Everything indexed by row is dropped before the rebuild: the Delete button, the visible
    // cells and the selection.
    hideDeleteConfirmation();
    for (const auto& [ip, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    m_selected.clear();
    rebuildLayout();
    // The old offset is clamped to the new content so a shorter list doesn't stay scrolled past
    // its end; no scroll notice is sent.
    applyOffset(qBound(minOffset(), m_offset, maxOffset()), false);
    layoutVisible();
    viewport()->update();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths) {
    // Only rows on screen need work; their cells are pooled and layoutVisible asks the source
    // again. Heights are not re-read, so a new height needs reloadData.
    for (const IndexPath& ip : indexPaths) {
        auto it = m_visible.find(ip);
        if (it == m_visible.end())
            continue;
        enqueue(it->second);
        m_visible.erase(it);
    }
    layoutVisible();
}

// Queries -----------------------------------------------------------------------------

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> out;
    for (const auto& [ip, cell] : m_visible)
        out.append(cell);
    return out;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    QList<IndexPath> out;
    for (const auto& [ip, cell] : m_visible)
        out.append(ip);
    return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    // A linear search of the visible cells only, so a cell off screen gives nullopt.
    for (const auto& [ip, c] : m_visible)
        if (c == cell)
            return ip;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPoint& point) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& tops = m_sections[size_t(s)].rowTops;
        // The point is in content coordinates, so a y in a header, a footer or an empty section
        // matches no row.
        if (tops.size() < 2 || point.y() < tops.front() || point.y() >= tops.back())
            continue;
        // upper_bound finds the first top past y, so the row is the one before it; tops {22, 66,
        // 110} with y = 70 give row 1.
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y());
        return IndexPath{s, int(it - tops.begin()) - 1};
    }
    return std::nullopt;
}

QRect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
    if (!isValid(ip))
        return {};
    const auto& tops = m_sections[size_t(ip.section)].rowTops;
    // Rows are inset by rowsLeft and sized from neighbouring tops, in content coordinates.
    return QRect(rowsLeft(), tops[size_t(ip.row)], rowsWidth(),
                 tops[size_t(ip.row) + 1] - tops[size_t(ip.row)]);
}

QRect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[size_t(section)];
    // This is the header's natural place in content coordinates, not its pinned place on screen.
    return QRect(0, s.top, viewport()->width(), s.headerHeight);
}

QWidget* TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return nullptr;
    return m_sections[size_t(section)].headerView;
}

// Selection and editing ---------------------------------------------------------------

void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, ScrollPosition position) {
    if (!isValid(ip))
        return;
    // Without multi-selection every other selected row is cleared first; rows off screen just lose
    // their set entry.
    const bool multi = m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsMultipleSelection;
    if (!multi) {
        for (const IndexPath& other : m_selected)
            if (TableViewCell* cell = cellForRowAtIndexPath(other))
                cell->setSelected(false);
        m_selected.clear();
    }
    m_selected.insert(ip);
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(true, animated);
    // None skips scrolling here, unlike scrollToRowAtIndexPath, where None scrolls just enough to
    // show the row.
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    m_selected.erase(ip);
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (m_selected.empty())
        return std::nullopt;
    // m_selected is an ordered set, so this is the smallest index path by IndexPath's ordering,
    // not the latest selected.
    return *m_selected.begin();
}

QList<IndexPath> TableView::indexPathsForSelectedRows() const {
    return QList<IndexPath>(m_selected.begin(), m_selected.end());
}

void TableView::setEditing(bool editing, bool) {
    if (m_editing == editing)
        return;
    // Switching mode clears the selection and reconfigures the visible cells so their edit
    // controls follow the new state.
    hideDeleteConfirmation();
    m_editing = editing;
    for (const IndexPath& ip : m_selected)
        if (TableViewCell* cell = cellForRowAtIndexPath(ip))
            cell->setSelected(false);
    m_selected.clear();
    for (const auto& [ip, cell] : m_visible)
        configure(cell, ip);
}

// Scrolling -------------------------------------------------------------------------

void TableView::applyOffset(int offset, bool notify) {
    // An equal offset returns early, so neither layout nor scrollViewDidScroll runs.
    if (offset == m_offset)
        return;
    m_offset = offset;
    // Setting the bar calls scrollContentsBy, which returns at once under m_syncing. The bar value
    // is clamped while m_offset is not, so overscroll during a drag shows only in the content.
    if (!m_syncing) {
        m_syncing = true;
        verticalScrollBar()->setValue(qBound(minOffset(), offset, maxOffset()));
        m_syncing = false;
    }
    layoutVisible();
    viewport()->update();
    if (notify && m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void TableView::setContentOffset(const QPoint& offset, bool) {
    // Only y is used, and it is applied unclamped.
    applyOffset(offset.y(), true);
}

void TableView::setContentInset(const QMargins& inset) {
    m_inset = inset;
    syncScrollBar();
    // During a drag the offset is left alone; endDragging clamps it against the new inset on
    // release.
    if (!m_dragging)
        applyOffset(qBound(minOffset(), m_offset, maxOffset()), true);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, ScrollPosition position, bool) {
    const QRect r = rectForRowAtIndexPath(ip);
    if (r.isNull())
        return;
    const int h = viewport()->height();
    int target = m_offset;
    // For a row 300 to 344 in a 400 px viewport, Top gives 300, Middle 321 − 200 = 121 and Bottom
    // 344 − 400 = −56, before clamping.
    switch (position) {
    case ScrollPosition::Top:
        target = r.top();
        break;
    case ScrollPosition::Middle:
        target = r.center().y() - h / 2;
        break;
    case ScrollPosition::Bottom:
        target = r.bottom() + 1 - h;
        break;
    case ScrollPosition::None:
        // None scrolls only when the row is partly hidden, and then only far enough to line it up
        // with the nearer edge.
        if (r.top() < m_offset)
            target = r.top();
        else if (r.bottom() + 1 > m_offset + h)
            target = r.bottom() + 1 - h;
        break;
    }
    applyOffset(qBound(minOffset(), target, maxOffset()), true);
}

void TableView::scrollToTop() {
    // Without a delegate, scrolling to the top is always allowed.
    if (!m_delegate || m_delegate->scrollViewShouldScrollToTop(this))
        applyOffset(minOffset(), true);
}

void TableView::setTableHeaderView(QWidget* view) {
    // The old view is deleted unless the same view is set again, in which case the table only
    // reloads.
    if (m_tableHeader && m_tableHeader != view)
        delete m_tableHeader.data();
    m_tableHeader = view;
    if (view)
        view->setParent(viewport());
    reloadData();
}

void TableView::setTableFooterView(QWidget* view) {
    if (m_tableFooter && m_tableFooter != view)
        delete m_tableFooter.data();
    m_tableFooter = view;
    if (view)
        view->setParent(viewport());
    reloadData();
}

void TableView::addContentSubview(QWidget* view, const QRect& rect) {
    // The rect is in content coordinates, and layoutVisible places the view again on each pass.
    view->setParent(viewport());
    m_contentSubviews.append({view, rect});
    view->show();
    layoutVisible();
}

void TableView::setContentSubviewRect(QWidget* view, const QRect& rect) {
    for (auto& [existing, r] : m_contentSubviews)
        if (existing == view) {
            r = rect;
            layoutVisible();
            return;
        }
    // A view not yet known is added, so this also serves as the first placement.
    addContentSubview(view, rect);
}

// Touch -----------------------------------------------------------------------------

void TableView::tapRowAtIndexPath(const IndexPath& ip) {
    if (!isValid(ip))
        return;
    // While a Delete button is shown, a tap only dismisses it.
    if (m_deleteRow) {
        hideDeleteConfirmation();
        return;
    }
    // While editing, either editing selection flag allows taps; otherwise only m_allowsSelection
    // does.
    if (m_editing ? !(m_allowsSelectionDuringEditing || m_allowsMultipleSelectionDuringEditing)
                  : !m_allowsSelection)
        return;
    const bool multi = m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsMultipleSelection;
    // In multi mode, a tap on a selected row deselects it and reports the deselection.
    if (multi && m_selected.count(ip)) {
        deselectRowAtIndexPath(ip, true);
        if (m_delegate)
            m_delegate->tableViewDidDeselectRowAtIndexPath(this, ip);
        return;
    }
    // The delegate may redirect the tap to another row, or refuse it by returning nothing.
    std::optional<IndexPath> target =
        m_delegate ? m_delegate->tableViewWillSelectRowAtIndexPath(this, ip) : ip;
    if (!target || !isValid(*target))
        return;
    if (!multi) {
        // A copy is needed because deselectRowAtIndexPath erases from m_selected during the loop.
        const std::set<IndexPath> previous = m_selected;
        for (const IndexPath& other : previous) {
            if (other == *target)
                continue;
            deselectRowAtIndexPath(other, true);
            if (m_delegate)
                m_delegate->tableViewDidDeselectRowAtIndexPath(this, other);
        }
    }
    selectRowAtIndexPath(*target, true, ScrollPosition::None);
    if (m_delegate)
        m_delegate->tableViewDidSelectRowAtIndexPath(this, *target);
}

void TableView::tapAccessoryAtIndexPath(const IndexPath& ip) {
    if (isValid(ip) && m_delegate)
        m_delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(this, ip);
}

bool TableView::tapDeleteControlAtIndexPath(const IndexPath& ip) {
    // The delete control opens a confirmation only while editing in single-selection mode.
    if (!m_editing || m_allowsMultipleSelectionDuringEditing)
        return false;
    return showDeleteConfirmation(ip);
}

bool TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    hideDeleteConfirmation();
    if (!m_editing || !isValid(from) || !isValid(to) || from.section != to.section || !m_dataSource ||
        !m_dataSource->tableViewCanMoveRowAtIndexPath(this, from))
        return false;
    // The source hears only of real moves, but the table reloads either way, which drops the
    // selection.
    if (from != to)
        m_dataSource->tableViewMoveRowAtIndexPathToIndexPath(this, from, to);
    reloadData();
    return true;
}

bool TableView::pressIsOnGrip() const {
    if (!m_editing || !m_dataSource)
        return false;
    const auto ip = indexPathForRowAtPoint(m_pressPos + QPoint(0, m_offset));
    // The grip is the reorder-width strip at the row's right end, and x needs no offset because
    // rows don't scroll sideways.
    return ip && m_pressPos.x() > rectForRowAtIndexPath(*ip).right() - TableViewCell::kReorderWidth &&
           m_dataSource->tableViewCanMoveRowAtIndexPath(const_cast<TableView*>(this), *ip);
}

bool TableView::swipeRowAtIndexPath(const IndexPath& ip) {
    hideDeleteConfirmation();
    // Swipe-to-delete works only outside editing and when the source opts in.
    if (m_editing || !m_dataSource || !m_dataSource->tableViewSupportsSwipeToDelete(this))
        return false;
    return showDeleteConfirmation(ip);
}

bool TableView::showDeleteConfirmation(const IndexPath& ip) {
    hideDeleteConfirmation();
    if (!isValid(ip) || !m_dataSource || !m_dataSource->tableViewCanEditRowAtIndexPath(this, ip))
        return false;
    const EditingStyle style =
        m_delegate ? m_delegate->tableViewEditingStyleForRowAtIndexPath(this, ip) : EditingStyle::Delete;
    // Any editing style other than Delete gets no button.
    if (style != EditingStyle::Delete)
        return false;
    auto* button = new QPushButton(fnd::Localized::string(QStringLiteral("Delete")), viewport());
    button->setObjectName(QStringLiteral("deleteConfirmation"));
    button->setStyleSheet(
        QStringLiteral("#deleteConfirmation { background: #d9322b; color: white; border: none; "
                       "border-radius: 5px; font-weight: bold; padding: 0 12px; }"));
    const QRect row = rectForRowAtIndexPath(ip).translated(0, -m_offset);
    // The button is at most 32 px tall and at least 4 px clear of the row's edges; a 44 px row
    // gives 32 and a 30 px row gives 22.
    const int height = qMin(32, row.height() - 8);
    const int width = qMax(72, button->sizeHint().width());
    button->setGeometry(row.right() - width - 8, row.top() + (row.height() - height) / 2, width, height);
    // The lambda holds no row; m_deleteRow records which row a click will delete.
    connect(button, &QPushButton::clicked, this, [this] { tapDeleteConfirmation(); });
    button->show();
    button->raise();
    m_deleteButton = button;
    m_deleteRow = ip;
    return true;
}

void TableView::tapDeleteConfirmation() {
    if (!m_deleteRow)
        return;
    // The row is copied and the button hidden before the commit, so the source may reload or
    // remove rows inside it.
    const IndexPath ip = *m_deleteRow;
    hideDeleteConfirmation();
    if (m_dataSource && isValid(ip))
        m_dataSource->tableViewCommitEditingStyleForRowAtIndexPath(this, EditingStyle::Delete, ip);
}

void TableView::hideDeleteConfirmation() {
    m_deleteRow.reset();
    if (m_deleteButton) {
        m_deleteButton->hide();
        // deleteLater, because this can run from within the button's own clicked signal.
        m_deleteButton->deleteLater();
    }
    m_deleteButton = nullptr;
}

void TableView::beginDragging() {
    if (m_dragging)
        return;
    // Starting a drag dismisses any Delete button.
    hideDeleteConfirmation();
    m_dragging = true;
    if (m_delegate)
        m_delegate->scrollViewWillBeginDragging(this);
}

void TableView::dragTo(int offset) {
    if (!m_dragging)
        return;
    applyOffset(offset, true);
}

void TableView::endDragging() {
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_delegate)
        m_delegate->scrollViewDidEndDraggingWillDecelerate(this, false);
    // Spring back into range (the delegate may just have changed the inset).
    applyOffset(qBound(minOffset(), m_offset, maxOffset()), true);
}

QString TableView::textOfRow(const IndexPath& ip) {
    if (!isValid(ip))
        return {};
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        return cell->displayText();
    // A row off screen is made through the source, read and pooled again, so the source sees a
    // cell request for it.
    TableViewCell* cell = makeCell(ip);
    const QString text = cell->displayText();
    enqueue(cell);
    return text;
}

QStringList TableView::textOfRows(int section) {
    QStringList rows;
    for (int r = 0; r < numberOfRowsInSection(section); ++r)
        rows.append(textOfRow({section, r}));
    return rows;
}

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport height changes maxOffset and the page step, so the bar is synced before cells
    // are placed.
    syncScrollBar();
    layoutVisible();
}

void TableView::scrollContentsBy(int, int) {
    // Offsets this class sets go through m_syncing and are ignored here, so only direct moves of
    // the bar pass.
    if (m_syncing)
        return;
    applyOffset(verticalScrollBar()->value(), true);
}

int TableView::headerViewTop(const Section& section) const {
    const int natural = section.top - m_offset;
    if (m_style != Style::Plain)
        return natural;
    // Plain lists keep the header at the top while its rows pass under it; its last row then
    // carries it up, so no slice of a row is left showing between it and the next header.
    const auto& tops = section.rowTops;
    // The carrier is the last row's top, or the footer's top when there are no rows. With header
    // 22, carrier 400, top 0 and offset 390, pushed = −12, so the header sits at −12, riding up
    // with that row.
    const int carrier = tops.size() > 1 ? tops[tops.size() - 2] : section.bottom - section.footerHeight;
    const int pushed = carrier - section.headerHeight - m_offset;
    return qMax(natural, qMin(0, pushed));
}

bool TableView::isOnHeaderView(const QPoint& pos) const {
    // Only visible headers count, so presses on rows under a hidden header still reach the rows.
    for (const Section& section : m_sections)
        if (section.headerView && section.headerView->isVisible() &&
            section.headerView->geometry().contains(pos))
            return true;
    return false;
}

bool TableView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        // A press only records state, and returning true keeps the event from the scroll area;
        // move and release decide what it was.
        m_pressed = true;
        m_swiping = false;
        m_pressPos = me->position().toPoint();
        m_pressOffset = m_offset;
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        const QPoint d = static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressPos;
        // A mostly vertical move past the slop starts scrolling, unless it began on a reorder grip
        // while editing.
        if (!m_dragging && !m_swiping && m_scrollEnabled && qAbs(d.y()) > kTapSlop &&
            qAbs(d.y()) > qAbs(d.x()) && !pressIsOnGrip())
            beginDragging();
        // A mostly horizontal move past the slop marks a swipe if the source supports
        // swipe-to-delete; once either mode starts, the other can't.
        if (!m_dragging && !m_swiping && qAbs(d.x()) > kTapSlop && qAbs(d.x()) > qAbs(d.y()) &&
            m_dataSource && m_dataSource->tableViewSupportsSwipeToDelete(this))
            m_swiping = true;
        if (m_dragging) {
            int target = m_pressOffset - d.y();
            // Past the ends the content follows at half speed.
            if (target < minOffset())
                target = minOffset() - (minOffset() - target) / 2;
            else if (target > maxOffset())
                target = maxOffset() + (target - maxOffset()) / 2;
            dragTo(target);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            break;
        m_pressed = false;
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_dragging) {
            endDragging();
            return true;
        }
        if (m_swiping) {
            m_swiping = false;
            // Only a right-to-left swipe opens the Delete button, on the row under the press.
            if (pos.x() < m_pressPos.x())
                if (const auto ip = indexPathForRowAtPoint(m_pressPos + QPoint(0, m_offset)))
                    swipeRowAtIndexPath(*ip);
            return true;
        }
        // A touch beside a Delete button only takes the button away.
        if (m_deleteRow) {
            hideDeleteConfirmation();
            return true;
        }
        // While editing, a press on the grip moves the row to where the release lands, and
        // moveRowAtIndexPath refuses other sections. A press in the left gutter opens the delete
        // confirmation.
        if (m_editing && !isOnHeaderView(m_pressPos))
            if (const auto ip = indexPathForRowAtPoint(m_pressPos + QPoint(0, m_offset))) {
                const QRect r = rectForRowAtIndexPath(*ip);
                const auto to = indexPathForRowAtPoint(pos + QPoint(0, m_offset));
                if (m_pressPos.x() > r.right() - TableViewCell::kReorderWidth && to &&
                    moveRowAtIndexPath(*ip, *to))
                    return true;
                if (m_pressPos.x() < TableViewCell::kEditGutter && tapDeleteControlAtIndexPath(*ip))
                    return true;
            }
        // Otherwise the release is a tap only within the slop, by Manhattan distance, and only
        // when it is not on a header.
        if ((pos - m_pressPos).manhattanLength() <= kTapSlop && !isOnHeaderView(pos))
            if (const auto ip = indexPathForRowAtPoint(pos + QPoint(0, m_offset))) {
                const QRect r = rectForRowAtIndexPath(*ip);
                // The right 36 px of a row whose cell shows a detail disclosure button counts as
                // the accessory.
                if (pos.x() > r.right() - 36 && cellForRowAtIndexPath(*ip) &&
                    cellForRowAtIndexPath(*ip)->accessoryType() ==
                        TableViewCell::Accessory::DetailDisclosureButton)
                    tapAccessoryAtIndexPath(*ip);
                else
                    tapRowAtIndexPath(*ip);
            }
        return true;
    }
    default:
        break;
    }
    // Other events, including presses of other buttons and the wheel, go to the scroll area.
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace ui
