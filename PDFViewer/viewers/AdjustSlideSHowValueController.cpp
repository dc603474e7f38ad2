/*
 * Lists the choices of one slide-show setting, picked by AdjustTypes (0 for the time per slide,
 * any other value for the transition), and checks the stored choice. arrValue holds the stored
 * values and arrTemp the texts shown; both use the same row index, and the row count comes from
 * arrValue. Picking a row stores that value under key() and pops back to the root screen.
 * viewDidLoad must fill the lists before the table asks for rows.
 */
#include "viewers/AdjustSlideSHowValueController.h"
#include "common/Names.h"
#include "common/ScreenHelpers.h"

#include "foundation/SettingsStore.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "viewers/SlideShowSettings.h"

AdjustSlideSHowValueController::AdjustSlideSHowValueController(QObject* parent)
    : ui::ViewController(parent) {}

void AdjustSlideSHowValueController::loadView() {
    auto* view = new QWidget;
    tblView = ScreenHelpers::groupedTable(view, this, this);
    setView(view);
}

void AdjustSlideSHowValueController::viewDidLoad() {
    if (AdjustTypes == 0) {
        setTitle(QStringLiteral("Play Each Side For"));
        arrValue = SlideShowSettings::timeValues();
        // For time values the shown text is the stored value itself.
        arrTemp = arrValue;
    } else {
        setTitle(QStringLiteral("Transition"));
        arrValue = SlideShowSettings::transitionValues();
        // Transition rows show a text but store the value at the same index in arrValue.
        arrTemp = SlideShowSettings::transitionChoiceTexts();
    }
    tblView->reloadData();
}

QString AdjustSlideSHowValueController::key() const {
    return AdjustTypes == 0 ? SlideShowSettings::kTime : SlideShowSettings::kTransition;
}

ui::TableViewCell*
AdjustSlideSHowValueController::tableViewCellForRowAtIndexPath(ui::TableView*,
                                                               const ui::IndexPath& indexPath) {
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("cell"));
    cell->textLabel()->setText(arrTemp.value(indexPath.row));
    const QString stored = fnd::SettingsStore::standard().stringForKey(key());
    // With nothing stored, row 1 (the second choice) is checked. Otherwise a row is checked only
    // when its value equals the stored string, e.g. a stored "3 Seconds" checks the row whose
    // arrValue entry is "3 Seconds".
    const bool checked = stored.isEmpty() ? indexPath.row == 1 : stored == arrValue.value(indexPath.row);
    if (checked)
        cell->setAccessoryType(ui::TableViewCell::Accessory::Checkmark);
    return cell;
}

void AdjustSlideSHowValueController::tableViewDidSelectRowAtIndexPath(ui::TableView*,
                                                                      const ui::IndexPath& indexPath) {
    // Stored without writing the file: the settings list reads it back in this process.
    fnd::SettingsStore::standard().setString(key(), arrValue.value(indexPath.row));
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

bool AdjustSlideSHowValueController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Returns false while the Setting::ORIENTATION flag is set.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
