/*
 * Drives the Security settings screen: a two-section grouped table over a painted background, with
 * one row to turn the passcode on or off and one row to change it. reloadView refreshes
 * isPasscodeOn and the table. It runs on every appearance, on the passcode-change notice and when
 * a presented screen reports its dismissal. Each row tap wraps the matching password screen in its
 * own navigation controller and presents it from this screen's navigation controller.
 */
#include "settings/LockpadSettingsViewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ScreenHelpers.h"
#include "common/ThemePalette.h"

#include "common/StoredSecret.h"
#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "settings/ChangePrivatePasswordViewController.h"
#include "settings/PrivateAccessViewController.h"
#include "settings/PrivateEnterPassWordViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QPainter>

using fnd::Localized;

namespace {
// The screen's view: the background picture behind the grouped table.
class InfoBackground : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The grouped colour shows wherever the picture is missing or transparent; a picture that
        // is found is stretched over the whole view.
        p.fillRect(rect(), ui::Color::groupedBackground());
        const ui::Image image = ui::Image::named(QStringLiteral("Info_bg.png"));
        if (!image.isNone())
            p.drawImage(rect(), image.image());
    }
};
} // namespace

LockpadSettingsViewController::LockpadSettingsViewController(QObject* parent) : ui::ViewController(parent) {}

void LockpadSettingsViewController::loadView() {
    auto* view = new InfoBackground;
    tblView = ScreenHelpers::groupedTable(view, this, this);
    // Clear separators and a clear background let the painted view show through the table.
    tblView->setSeparatorColor(ui::Color::clear());
    tblView->setBackgroundColor(ui::Color::clear());
    setView(view);
}

void LockpadSettingsViewController::viewDidLoad() {
    auto* back = new ui::BarButtonItem(key("navigation_btnBack"), ui::BarButtonItem::Style::Plain, this);
    back->onTap = [this](ui::BarButtonItem*) { gotoSetting(); };
    navigationItem().setLeftBarButtonItem(back);
    // ChangePrivatePasswordViewController posts this notice when the passcode is turned off, and
    // the rows then reload.
    m_passcodeObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        Notice::PASSCODECHANGE, [this](const fnd::Notification&) { reloadView(); });
}

void LockpadSettingsViewController::viewWillAppear(bool) {
    setTitle(key("tablesectionlabel_Security"));
    reloadView();
}

bool LockpadSettingsViewController::shouldAutorotate() {
    // Rotation stops while the ORIENTATION setting is on.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}

void LockpadSettingsViewController::reloadView() {
    // The marker, not the store: this screen never reads the passcode itself.
    isPasscodeOn = StoredSecret::isSet(StoredSecret::mainPasscode);
    // reloadView is public and may run before loadView has made the table.
    if (tblView)
        tblView->reloadData();
}

void LockpadSettingsViewController::gotoSetting() {
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

ui::TableViewCell* LockpadSettingsViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                 const ui::IndexPath& ip) {
    // Cells are reused, so every label and selection property is set on each call, for both rows.
    auto* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("LockpadSettingsCell"));
    if (!cell)
        cell =
            new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("LockpadSettingsCell"));
    ui::Label* label = cell->textLabel();
    label->setTextAlignment(Qt::AlignHCenter);
    label->setTextFont(ThemePalette::lockHeaderFont());
    // Section 0 is the on/off row; any other section is the change row, which is greyed while no
    // passcode is set and is never highlighted.
    if (ip.section == 0) {
        label->setText(isPasscodeOn ? key("Turn Passcode Off") : key("Turn Passcode On"));
        label->setTextColor(ui::Color::text());
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
    } else {
        label->setText(key("Change Passcode"));
        label->setTextColor(isPasscodeOn ? ui::Color::text() : ui::Color::secondaryText());
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    }
    return cell;
}

std::optional<ui::IndexPath>
LockpadSettingsViewController::tableViewWillSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    // Every row can be selected; the change row's off state is handled in
    // tableViewDidSelectRowAtIndexPath.
    return ip;
}

void LockpadSettingsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table,
                                                                     const ui::IndexPath& ip) {
    table->deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        // A set passcode must be confirmed before it goes off. Without a passcode, the
        // set-passcode screen opens with this screen as its delegate, so its dismissal reloads the
        // rows.
        if (isPasscodeOn) {
            auto confirm = std::make_unique<PrivateEnterPassWordViewController>();
            confirm->setPrivatePasswordType(PrivateEnterPassWordViewController::ConfirmPasscodeOff);
            presentPasswordScreen(std::move(confirm), false);
        } else {
            auto set = std::make_unique<PrivateAccessViewController>();
            set->PasswordLock = PrivateAccessViewController::Passcode;
            set->delegate = this;
            presentPasswordScreen(std::move(set), false);
        }
        return;
    }
    // The change row does nothing while no passcode is set.
    if (!isPasscodeOn)
        return;
    auto change = std::make_unique<ChangePrivatePasswordViewController>();
    change->ChangePasswordMode = ChangePrivatePasswordViewController::Passcode;
    presentPasswordScreen(std::move(change), true);
}

void LockpadSettingsViewController::presentPasswordScreen(std::unique_ptr<ui::ViewController> screen,
                                                          bool isChangeScreen) {
    // Without a navigation controller to present from, nothing is shown and the screen is
    // destroyed along with its unique_ptr.
    auto* own = navigationController();
    if (!own)
        return;
    auto nav = std::make_unique<ui::NavigationController>(std::move(screen));
    ui::NavigationBar* bar = nav->navigationBar();
    // On an iPad the screen is a form sheet with a translucent bar, black for the change screen;
    // on a phone the bar copies the tint, translucency and style of this stack's bar.
    if (fnd::Device::isPad()) {
        nav->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
        bar->setTranslucent(true);
        if (isChangeScreen)
            bar->setBarStyle(ui::NavigationBar::Style::Black);
    } else {
        bar->setTintColor(own->navigationBar()->tintColor());
        bar->setTranslucent(own->navigationBar()->isTranslucent());
        bar->setBarStyle(own->navigationBar()->barStyle());
    }
    // The theme tint and the bar image then apply on every device, after the per-device choices.
    bar->setTintColor(ThemePalette::tint());
    bar->setBackgroundImage(ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
    // Ownership of the new navigation controller passes to the presentation.
    own->presentViewController(std::move(nav), true);
}
