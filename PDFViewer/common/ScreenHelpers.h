#pragma once

class QWidget;
namespace ui {
class TableView;
}

// Small pieces of behaviour several list screens share.
namespace ScreenHelpers {

// White while the screen comes and goes, clear (the window shows through) while it is shown.
void setBackgroundWhite(QWidget* view, bool white);
// Rows are laid out for the table's width: build them again whenever the width changes.
void reloadOnWidthChange(ui::TableView* table);

} // namespace ScreenHelpers
