/*
 * Acts on screens as a user would and reads back what they show. The visible screen is found by
 * taking the last entry of the window's modal chain and following each controller's last shown
 * child; the navigation stack, bar buttons and titles are reached from that screen. Alert and
 * sheet helpers work on the last visible one, and their index checks make an out-of-range or
 * unknown button return false instead of clicking. backTo and flushDeletes process posted deferred
 * deletes, so popped or dismissed screens are destroyed before the test goes on.
 */
#include "support/UiDriver.h"

#include "preview/QLPreviewController.h"

#include "ui/BarButtonItem.h"
#include "ui/TextField.h"
#include "ui/Toolbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace {
// Follows the last shown child at each level until a controller shows none; a null start gives
// null. Example: root, whose last shown child is A, whose last shown child is B, which shows none,
// gives B.
ui::ViewController* innermost(ui::ViewController* vc) {
    while (vc) {
        const QList<ui::ViewController*> shown = vc->shownChildren();
        if (shown.isEmpty())
            break;
        vc = shown.last();
    }
    return vc;
}

// Gathers candidates in order: left navigation items, right ones, the controller's toolbar items,
// then the items of any Toolbar inside its view. tapBarButton taps the first enabled match, so an
// earlier list wins when titles repeat.
QList<ui::BarButtonItem*> itemsOf(ui::ViewController* screen) {
    QList<ui::BarButtonItem*> items = screen->navigationItem().leftBarButtonItems();
    items += screen->navigationItem().rightBarButtonItems();
    items += screen->toolbarItems();
    // Screens that lay out a toolbar of their own.
    if (screen->isViewLoaded())
        for (const ui::Toolbar* bar : screen->view()->findChildren<ui::Toolbar*>())
            items += bar->items();
    return items;
}
} // namespace

// An empty modal chain gives null; otherwise the search starts at the chain's last entry, the
// topmost presented controller.
ui::ViewController* UiDriver::topScreen() const {
    const QList<ui::ViewController*> chain = m_window.modalChain();
    return chain.isEmpty() ? nullptr : innermost(chain.last());
}

ui::NavigationController* UiDriver::topNavigation() const {
    ui::ViewController* top = topScreen();
    return top ? top->navigationController() : nullptr;
}

// Empty when the top screen has no navigation controller.
QList<ui::ViewController*> UiDriver::navigationStack() const {
    ui::NavigationController* nav = topNavigation();
    return nav ? nav->viewControllers() : QList<ui::ViewController*>{};
}

QStringList UiDriver::navigationTitles() const {
    QStringList titles;
    for (ui::ViewController* vc : navigationStack())
        titles.append(vc->title());
    return titles;
}

// The chain's first entry is the root, so dropping it leaves only presented screens; an empty
// chain stays empty.
QList<ui::ViewController*> UiDriver::modalStack() const {
    QList<ui::ViewController*> chain = m_window.modalChain();
    if (!chain.isEmpty())
        chain.removeFirst();
    return chain;
}

// Returns false without tapping when there is no navigation controller or its bar hides the back
// button, so a test can check that going back is not offered.
bool UiDriver::tapBack() const {
    ui::NavigationController* nav = topNavigation();
    if (!nav || !nav->navigationBar()->isBackButtonShown())
        return false;
    nav->navigationBar()->tapBackButton();
    return true;
}

// Disabled items are skipped: a disabled button with the title gives false unless an enabled one
// with the same title comes later.
bool UiDriver::tapBarButton(const QString& title) const {
    ui::ViewController* top = topScreen();
    if (!top)
        return false;
    for (ui::BarButtonItem* item : itemsOf(top))
        if (item->displayTitle() == title && item->isEnabled()) {
            item->tap();
            return true;
        }
    return false;
}

ui::AlertView* UiDriver::alert() {
    const QList<ui::AlertView*> shown = alerts();
    return shown.isEmpty() ? nullptr : shown.last();
}

QList<ui::AlertView*> UiDriver::alerts() {
    return ui::AlertView::visibleAlerts();
}

bool UiDriver::tapAlert(int buttonIndex) {
    ui::AlertView* top = alert();
    if (!top || buttonIndex < 0 || buttonIndex >= top->numberOfButtons())
        return false;
    top->clickButtonAtIndex(buttonIndex);
    return true;
}

// indexOf gives -1 for an unknown title, which tapAlert's range check rejects, so a missing button
// returns false without a click.
bool UiDriver::tapAlertButton(const QString& title) {
    ui::AlertView* top = alert();
    return top && tapAlert(int(top->buttonTitles().indexOf(title)));
}

// Text goes in one character at a time, as typing would. Returns false when there is no alert or
// no field at that index.
bool UiDriver::typeInAlert(const QString& text, int field) {
    ui::AlertView* top = alert();
    ui::TextField* entry = top ? top->textFieldAtIndex(field) : nullptr;
    if (!entry)
        return false;
    for (const QChar c : text)
        entry->insertText(QString(c));
    return true;
}

ui::ActionSheet* UiDriver::actionSheet() {
    const QList<ui::ActionSheet*> shown = ui::ActionSheet::visibleSheets();
    return shown.isEmpty() ? nullptr : shown.last();
}

bool UiDriver::tapSheet(int buttonIndex) {
    ui::ActionSheet* sheet = actionSheet();
    if (!sheet || buttonIndex < 0 || buttonIndex >= sheet->numberOfButtons())
        return false;
    sheet->clickButtonAtIndex(buttonIndex);
    return true;
}

bool UiDriver::tapSheetButton(const QString& title) {
    ui::ActionSheet* sheet = actionSheet();
    return sheet && tapSheet(int(sheet->buttonTitles().indexOf(title)));
}

// Asks the data source for each index below numberOfItems and keeps the local file path of each
// item's URL.
QStringList UiDriver::previewItems(preview::QLPreviewController& previewer) {
    QStringList items;
    for (int i = 0; i < previewer.numberOfItems(); ++i)
        items << previewer.dataSource()->previewControllerPreviewItemAtIndex(&previewer, i).toLocalFile();
    return items;
}

// Alerts are dismissed first. When anything is presented, the screen's
// dismissViewControllerAnimated is called, and then its navigation stack is popped to it. Deferred
// deletes are flushed last, so the removed screens are already destroyed when this returns.
void UiDriver::backTo(ui::ViewController& screen) const {
    ui::AlertView::dismissAll();
    if (!modalStack().isEmpty())
        screen.dismissViewControllerAnimated(false);
    if (auto* nav = screen.navigationController())
        nav->popToViewControllerAnimated(&screen, false);
    flushDeletes();
}

// A negative section joins the rows of every section in order; a non-negative one reads only that
// section.
QStringList UiDriver::rows(ui::TableView& table, int section) {
    if (section >= 0)
        return table.textOfRows(section);
    QStringList all;
    for (int s = 0; s < table.numberOfSections(); ++s)
        all += table.textOfRows(s);
    return all;
}

// Parent folders are made first, so saving to a new path does not fail for want of a directory.
// The result is whether the PNG was written.
bool UiDriver::screenshot(QWidget& widget, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return widget.grab().save(path, "PNG");
}

// Processes only the posted DeferredDelete events, for every object, so deleteLater requests are
// carried out without running an event loop.
void UiDriver::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
