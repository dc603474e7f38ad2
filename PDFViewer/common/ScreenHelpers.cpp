/*
 * Shared setup for list screens: a background switch, a watcher that reloads a table when its
 * width changes, and two builders that place a table in a margin-free vertical layout. The watcher
 * is a child of the table it watches, so it is deleted with it. Each builder's table is a child of
 * its view.
 */
#include "common/ScreenHelpers.h"

#include "common/ThemePalette.h"
#include "ui/TableView.h"

#include <QEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Parented to the table and filtering its events, so it needs no other owner or teardown.
class WidthWatcher : public QObject {
  public:
    explicit WidthWatcher(ui::TableView* table) : QObject(table), m_table(table) {
        table->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_table && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // Only width counts: a resize from 320×400 to 320×600 keeps the rows as they are.
            if (resize->size().width() != resize->oldSize().width())
                m_table->reloadData();
        }
        // Returning false lets the table still handle the resize itself.
        return false;
    }

  private:
    ui::TableView* m_table;
};
} // namespace

namespace ScreenHelpers {

void setBackgroundWhite(QWidget* view, bool white) {
    view->setAutoFillBackground(white);
    // When not white, auto-fill is off and the palette is left untouched, so what lies behind
    // shows through.
    if (!white)
        return;
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, ThemePalette::background());
    view->setPalette(palette);
}

void reloadOnWidthChange(ui::TableView* table) {
    new WidthWatcher(table);
}

} // namespace ScreenHelpers

ui::TableView* ScreenHelpers::groupedTable(QWidget* view, ui::TableViewDataSource* dataSource,
                                           ui::TableViewDelegate* delegate) {
    // The layout takes `view` as its parent, so `view` must not already have a layout; Qt does not
    // install a second one.
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new ui::TableView(ui::TableView::Style::Grouped, view);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    layout->addWidget(table);
    return table;
}

QWidget* ScreenHelpers::plainTableView(ui::TableView*& table, ui::TableViewDataSource* dataSource,
                                       ui::TableViewDelegate* delegate, int rowHeight, QObject* filter) {
    // The returned view has no parent, so whoever receives it must parent or delete it.
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    table = new ui::TableView(ui::TableView::Style::Plain, view);
    table->setRowHeight(rowHeight);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    // The filter goes on the table, not on the view, so it sees the table's own events.
    if (filter)
        table->installEventFilter(filter);
    layout->addWidget(table);
    return view;
}
