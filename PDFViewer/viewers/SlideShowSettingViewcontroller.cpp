/*
 * Builds the slide show's settings table of four rows and stores the changes made on it. Each cell
 * is built fresh from the settings store, so a row shows what is stored at the time it is built.
 * The time and transition rows push a choice screen, and viewWillAppear reloads the table so a
 * value chosen there shows on return. The Repeat and Shuffle switches write their key and
 * synchronize the store as soon as they change.
 */
#include "viewers/SlideShowSettingViewcontroller.h"
#include "common/Names.h"
#include "common/ScreenHelpers.h"

#include "foundation/SettingsStore.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "viewers/AdjustSlideSHowValueController.h"
#include "viewers/SlideShowSettings.h"

SlideShowSettingViewcontroller::SlideShowSettingViewcontroller(QObject* parent)
    : ui::ViewController(parent) {}

void SlideShowSettingViewcontroller::loadView() {
    auto* view = new QWidget;
    tableViewSetting = ScreenHelpers::groupedTable(view, this, this);
    setView(view);
}

void SlideShowSettingViewcontroller::viewDidLoad() {
    setTitle(QStringLiteral("Settings"));
    auto* done = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done);
    done->onTap = [this](ui::BarButtonItem*) { dimissSlideSettingViewControoler(); };
    navigationItem().setRightBarButtonItem(done);
}

void SlideShowSettingViewcontroller::viewWillAppear(bool) {
    tableViewSetting->reloadData();
}

ui::TableViewCell*
SlideShowSettingViewcontroller::tableViewCellForRowAtIndexPath(ui::TableView*,
                                                               const ui::IndexPath& indexPath) {
    const fnd::SettingsStore& settings = fnd::SettingsStore::standard();
    // The value sits at the right of its row, the switch as the row's accessory.
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Value1, QStringLiteral("cell"));
    // Shows text as the row's value and lets the row's title shrink down to 12 so it fits beside
    // it.
    const auto valueLabel = [cell](const QString& text) {
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true, 12);
        cell->detailTextLabel()->setText(text);
    };
    // Puts a new switch in the row, set from the stored flag; its change calls the given member,
    // AdjustSlideShowrepeat or AdjustSlideShowshuffle, with that switch.
    const auto valueSwitch = [cell, this](bool on,
                                          void (SlideShowSettingViewcontroller::*changed)(ui::Switch*)) {
        auto* toggle = new ui::Switch;
        toggle->setOn(on);
        toggle->onValueChanged = [this, changed](ui::Switch* s) { (this->*changed)(s); };
        cell->setAccessoryView(toggle);
    };
    // Rows 0 and 1 show a stored text and a disclosure mark, rows 2 and 3 a switch; any row past 2
    // is built as Shuffle.
    switch (indexPath.row) {
    case 0:
        cell->textLabel()->setText(QStringLiteral("Play Each Side For"));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        valueLabel(settings.stringForKey(SlideShowSettings::kTime));
        break;
    case 1:
        cell->textLabel()->setText(QStringLiteral("Transition"));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        // The stored value goes through transitionSettingsText, so "rippleEffect" shows as
        // "Ripple".
        valueLabel(
            SlideShowSettings::transitionSettingsText(settings.stringForKey(SlideShowSettings::kTransition)));
        break;
    case 2:
        cell->textLabel()->setText(QStringLiteral("Repeat"));
        valueSwitch(settings.boolForKey(SlideShowSettings::kRepeat),
                    &SlideShowSettingViewcontroller::AdjustSlideShowrepeat);
        break;
    default:
        cell->textLabel()->setText(QStringLiteral("Shuffle"));
        valueSwitch(settings.boolForKey(SlideShowSettings::kShuffle),
                    &SlideShowSettingViewcontroller::AdjustSlideShowshuffle);
        break;
    }
    return cell;
}

void SlideShowSettingViewcontroller::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                      const ui::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // Rows 2 and 3 are switch rows and open nothing.
    if (indexPath.row > 1)
        return;
    auto choices = std::make_unique<AdjustSlideSHowValueController>();
    // The row number, 0 for time and 1 for transition, is handed to the choice screen as
    // AdjustTypes.
    choices->AdjustTypes = indexPath.row;
    // Without a navigation controller nothing is pushed, and the choice screen is freed at the end
    // of this scope.
    if (auto* nav = navigationController())
        nav->pushViewController(std::move(choices), true);
}

void SlideShowSettingViewcontroller::AdjustSlideShowrepeat(ui::Switch* sender) {
    auto& settings = fnd::SettingsStore::standard();
    settings.setBool(SlideShowSettings::kRepeat, sender->isOn());
    // Synchronized at once rather than when Done is tapped.
    settings.synchronize();
}

void SlideShowSettingViewcontroller::AdjustSlideShowshuffle(ui::Switch* sender) {
    auto& settings = fnd::SettingsStore::standard();
    settings.setBool(SlideShowSettings::kShuffle, sender->isOn());
    settings.synchronize();
}

void SlideShowSettingViewcontroller::dimissSlideSettingViewControoler() {
    dismissViewControllerAnimated(true);
}

bool SlideShowSettingViewcontroller::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Rotation is refused while the ORIENTATION setting is on, whatever orientation is asked for.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
