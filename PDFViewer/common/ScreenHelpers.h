#pragma once

class QObject;
class QWidget;
namespace ui {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
} // namespace ui

// Small pieces of behaviour several list screens share.
namespace ScreenHelpers {

// White while the screen comes and goes, clear (the window shows through) while it is shown.
void setBackgroundWhite(QWidget* view, bool white);
// Rows are laid out for the table's width: build them again whenever the width changes.
void reloadOnWidthChange(ui::TableView* table);
// A grouped table that fills `view`, with its data source and delegate set.
ui::TableView* groupedTable(QWidget* view, ui::TableViewDataSource* dataSource,
                            ui::TableViewDelegate* delegate);
// A white view filled by a plain table with rows of `rowHeight`; `filter` watches the table's
// events. The table is put in `table`.
QWidget* plainTableView(ui::TableView*& table, ui::TableViewDataSource* dataSource,
                        ui::TableViewDelegate* delegate, int rowHeight, QObject* filter);

} // namespace ScreenHelpers
