#pragma once
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

#include <optional>

namespace ui {

class TableView;

// How a table behaves: sizes, header views, selection and scroll events. A negative
// height means "the table's default".
class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    virtual double tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) { return -1; }
    virtual double tableViewHeightForHeaderInSection(TableView*, int) { return -1; }
    virtual double tableViewHeightForFooterInSection(TableView*, int) { return -1; }
    // Views are taken over by the table and asked for again after a reload.
    virtual QWidget* tableViewViewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual QWidget* tableViewViewForFooterInSection(TableView*, int) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView*, TableViewCell*, const IndexPath&) {}
    // The row to select instead, or none to refuse.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView*, const IndexPath&) {}
    virtual EditingStyle tableViewEditingStyleForRowAtIndexPath(TableView*, const IndexPath&) {
        return EditingStyle::Delete;
    }

    virtual void scrollViewDidScroll(TableView*) {}
    virtual void scrollViewWillBeginDragging(TableView*) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(TableView*, bool) {}
    virtual bool scrollViewShouldScrollToTop(TableView*) { return true; }
};

} // namespace ui
