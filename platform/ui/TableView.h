#pragma once
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ui {

// A scrolling list of rows in sections. Only the cells on screen exist; cells leaving the
// screen wait in a pool by reuse identifier (a bounded one). Drags, taps and the selection go through
// public calls so tests can do what a finger does.
class TableView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    // Cells kept for reuse per identifier at most (more than any screen shows at once).
    static constexpr int kMaxPooledCells = 64;

    explicit TableView(Style style = Style::Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate* delegate);

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    int sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(int height) { m_sectionHeaderHeight = height; }
    void setSeparatorColor(const QColor& color);
    void setBackgroundColor(const QColor& color);

    void reloadData();
    void reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths);
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;

    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    // The cell of a row on screen, else nullptr.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // Points and rectangles are in content coordinates (row 0 of section 0 near y = 0).
    std::optional<IndexPath> indexPathForRowAtPoint(const QPoint& point) const;
    QRect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    QRect rectForHeaderInSection(int section) const;
    // A header view the delegate gave for a section, if any.
    QWidget* headerViewForSection(int section) const;

    // Selection. None as the position selects without scrolling.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    QList<IndexPath> indexPathsForSelectedRows() const;
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool allows) { m_allowsSelectionDuringEditing = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleSelectionDuringEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) {
        m_allowsMultipleSelectionDuringEditing = allows;
    }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);

    // Scrolling. The offset may go below the top while dragging (pull to refresh).
    QPoint contentOffset() const { return {0, m_offset}; }
    void setContentOffset(const QPoint& offset, bool animated = false);
    int contentHeight() const { return m_contentHeight; }
    QMargins contentInset() const { return m_inset; }
    void setContentInset(const QMargins& inset);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);
    void scrollToTop();

    // Views above the rows and below them (the table takes them over).
    QWidget* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(QWidget* view);
    // A view that scrolls with the rows at `rect` in content coordinates (pull to refresh).
    void addContentSubview(QWidget* view, const QRect& rect);
    // Moves a view added that way (adds it when it is not there yet).
    void setContentSubviewRect(QWidget* view, const QRect& rect);

    // Swipe-to-delete (sources that support it): what a left swipe on a row does; false
    // when the row offers none. The Delete button stays until it is tapped, the table is
    // touched elsewhere, dragged, reloaded or put into edit mode.
    bool swipeRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> deleteConfirmationRow() const { return m_deleteRow; }
    QWidget* deleteConfirmationButton() const { return m_deleteButton; }
    void tapDeleteConfirmation();
    // Edit mode: the delete control of a row with the Delete style shows its Delete button.
    bool tapDeleteControlAtIndexPath(const IndexPath& indexPath);
    // Edit mode: a drag on the grip of a movable row, dropped on another row's place.
    bool moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    void hideDeleteConfirmation();

    // What a finger does.
    void tapRowAtIndexPath(const IndexPath& indexPath);
    void tapAccessoryAtIndexPath(const IndexPath& indexPath);
    void beginDragging();
    void dragTo(int offset);
    void endDragging();
    bool isDragging() const { return m_dragging; }

    // The text a user reads on a row (asks the data source when the row is off screen).
    QString textOfRow(const IndexPath& indexPath);
    QStringList textOfRows(int section);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

  private:
    bool showDeleteConfirmation(const IndexPath& indexPath);
    // Edit mode: the press began on a movable row's grip.
    bool pressIsOnGrip() const;
    struct Section {
        int top = 0;
        int headerHeight = 0;
        std::vector<int> rowTops; // one more than the rows: the end of the last row
        int footerHeight = 0;
        int bottom = 0;
        QString headerTitle;
        QString footerTitle;
        QPointer<QWidget> headerView;
        QPointer<QWidget> footerView;
    };

    void rebuildLayout();
    void layoutVisible();
    // Where a section's header view sits in the viewport: pinned at the top in plain lists.
    int headerViewTop(const Section& section) const;
    bool isOnHeaderView(const QPoint& pos) const;
    TableViewCell* makeCell(const IndexPath& indexPath);
    void enqueue(TableViewCell* cell);
    void configure(TableViewCell* cell, const IndexPath& indexPath);
    bool isValid(const IndexPath& indexPath) const;
    int rowsLeft() const;
    int rowsWidth() const;
    int minOffset() const { return -m_inset.top(); }
    int maxOffset() const;
    void applyOffset(int offset, bool notify);
    void syncScrollBar();
    QWidget* makeTitleView(const QString& title, bool header);
    void clearSectionViews();

    Style m_style;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    int m_rowHeight = 54;
    int m_sectionHeaderHeight = 26;
    std::vector<Section> m_sections;
    int m_contentHeight = 0;
    int m_offset = 0;
    QMargins m_inset;
    std::map<IndexPath, TableViewCell*> m_visible;
    QHash<QString, QList<TableViewCell*>> m_pool;
    std::set<IndexPath> m_selected;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    QList<QPair<QPointer<QWidget>, QRect>> m_contentSubviews;
    bool m_allowsSelection = true;
    bool m_allowsSelectionDuringEditing = false;
    bool m_allowsMultipleSelectionDuringEditing = false;
    bool m_allowsMultipleSelection = false;
    bool m_editing = false;
    bool m_scrollEnabled = true;
    bool m_dragging = false;
    bool m_swiping = false;
    bool m_pressed = false;
    std::optional<IndexPath> m_deleteRow;
    QPointer<QWidget> m_deleteButton;
    bool m_inLayout = false;
    bool m_syncing = false;
    QPoint m_pressPos;
    int m_pressOffset = 0;
};

} // namespace ui
