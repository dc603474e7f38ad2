#pragma once
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/IndexPath.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QStringList>

namespace preview {
class QLPreviewController;
}

// Drives screens the way a user would, through the calls a tap makes, and reads back
// what is on screen.
class UiDriver {
  public:
    explicit UiDriver(ui::Window& window) : m_window(window) {}

    ui::Window& window() const { return m_window; }

    // The screen the user looks at: the top of the modal chain, inside its navigation stack.
    ui::ViewController* topScreen() const;
    // The navigation stack that shows the top screen, if any.
    ui::NavigationController* topNavigation() const;
    QList<ui::ViewController*> navigationStack() const;
    QStringList navigationTitles() const;
    // The presented screens above the root, lowest first.
    QList<ui::ViewController*> modalStack() const;
    // Taps the back button of the top navigation bar; false when none is shown.
    bool tapBack() const;
    // Taps the top screen's bar button with this title (navigation bar, then toolbar).
    bool tapBarButton(const QString& title) const;

    // Alerts and sheets on screen (the topmost is the last).
    static ui::AlertView* alert();
    static QList<ui::AlertView*> alerts();
    static bool tapAlert(int buttonIndex);
    static bool tapAlertButton(const QString& title);
    static bool typeInAlert(const QString& text, int field = 0);
    static ui::ActionSheet* actionSheet();
    static bool tapSheet(int buttonIndex);
    static bool tapSheetButton(const QString& title);

    // Rows as the user reads them ("name | detail", then " >" for a disclosure and
    // " ✓" for a check mark; "* " in front of a selected row). Without a section: all rows.
    static QStringList rows(ui::TableView& table, int section = -1);
    static void tapRow(ui::TableView& table, const ui::IndexPath& indexPath) {
        table.tapRowAtIndexPath(indexPath);
    }

    // The files a previewer pages through, in order.
    static QStringList previewItems(preview::QLPreviewController& previewer);
    // Back to `screen` of the top navigation stack with nothing over it: alerts, modal
    // screens and the screens pushed above it go.
    void backTo(ui::ViewController& screen) const;

    // Saves what `widget` shows as a PNG; the folder is made when missing.
    static bool screenshot(QWidget& widget, const QString& path);
    // Deletes what was scheduled with deleteLater (popped and dismissed screens).
    static void flushDeletes();

  private:
    ui::Window& m_window;
};
