#pragma once
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

#include <QString>

namespace ui {

class TableView;

// What a table shows. The cell returned is taken over by the table.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView*) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView* table, int section) = 0;
    virtual TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& indexPath) = 0;
    virtual QString tableViewTitleForHeaderInSection(TableView*, int) { return {}; }
    virtual QString tableViewTitleForFooterInSection(TableView*, int) { return {}; }
    virtual bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath&) { return true; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView*, EditingStyle, const IndexPath&) {}
    // True: outside edit mode, a left swipe on an editable row with the Delete style shows a
    // Delete button, and its tap commits the Delete style for that row.
    virtual bool tableViewSupportsSwipeToDelete(TableView*) { return false; }
    // Rows that can be moved show a grip in edit mode; a drag on it moves the row.
    virtual bool tableViewCanMoveRowAtIndexPath(TableView*, const IndexPath&) { return false; }
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView*, const IndexPath&, const IndexPath&) {}
};

} // namespace ui
