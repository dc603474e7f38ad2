#pragma once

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

} // namespace ScreenHelpers
