/*
 * The settings screen, a grouped table whose sections come from the Section enum. The security and
 * FTP rows push their screens, the switch rows write booleans to the settings store, the
 * user-guide row caches the guide and previews it, the share rows compose mails, a rating alert or
 * the recovery mail, and the more-apps row pushes that list. Cells are filled from arrShare,
 * arrOther and fixed texts, and rows holding switches cannot be selected. The screen is also the
 * previewer's data source and the rating alert's delegate, and its destructor detaches it from
 * that alert.
 */
#include "settings/SettingVIewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ScreenHelpers.h"
#include "common/ThemePalette.h"
#include "common/UserGuide.h"

#include "common/StoredSecret.h"
#include "common/Utility.h"
#include "foundation/BuildSettings.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "mail/MailComposer.h"
#include "rating/RatingPrompt.h"
#include "settings/LockpadSettingsViewController.h"
#include "settings/MoreAppsViewControlller.h"
#include "settings/RecoveryMail.h"
#include "shell/MTAppDelegate.h"
#include "shell/TransferScreens.h"
#include "ui/Animation.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Toolbar.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QUrl>

using fnd::Localized;
using fnd::SettingsStore;

namespace {
const QString kPdfViewer = Setting::PDFVIEWER;
const QString kStatusBar = Setting::StatusBar;
const QString kOrientation = Setting::ORIENTATION;
const QString kAudio = Setting::AUDIO;
const QString kMailBody = QStringLiteral("Quarry Desk\n");

// Each change is written and synchronized at once.
void store(const QString& k, bool value) {
    auto& settings = SettingsStore::standard();
    settings.setBool(k, value);
    settings.synchronize();
}
} // namespace

SettingVIewController::SettingVIewController(QObject* parent) : ui::ViewController(parent) {}

SettingVIewController::~SettingVIewController() {
    // The alert can outlive this screen; dropping the delegate keeps it from calling into a
    // destroyed object.
    if (m_ratingAlert)
        m_ratingAlert->setDelegate(nullptr);
}

void SettingVIewController::loadView() {
    auto* view = new QWidget;
    tblView = ScreenHelpers::groupedTable(view, this, this);
    setView(view);
}

void SettingVIewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    // arrShare holds the user-guide rows and arrOther the share rows; the row counts below follow
    // this.
    arrShare = {key("Getting Started")};
    arrOther = {key("Rate Pagewick"),
                key("Tell A Friend"),
                key("Business Inquiry"),
                key("Report A Bug"),
                key("General Query/Suggestion"),
                key("Password Recovery")};
    // Guide file names by user-guide row; ReadFile falls back to the first for any other row.
    arrTemp = {QStringLiteral("Quarrydesk")};
    isNavController = false;
    setTitle(key("setting_bartitle"));
    auto* window = ui::Window::keyWindow();
    // The status-bar switch starts from the window's current state, not from the stored setting.
    m_statusBarWanted = window && !window->isStatusBarHidden();
}

void SettingVIewController::viewWillAppear(bool) {
    tblView->reloadData();
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->setToolbarHidden(true);
    }
    // Reset with the bars shown, so the first tap in a guide preview hides them.
    isNavController = false;
}

bool SettingVIewController::shouldAutorotate() {
    // Turning stops while Lock Orientation is on.
    return !SettingsStore::standard().boolForKey(kOrientation);
}

// --- Table ---

int SettingVIewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    switch (section) {
    case Other:
        // Status bar, orientation lock and audio naming: three fixed switch rows.
        return 3;
    case UserManual:
        return int(arrShare.size());
    case Share:
        return int(arrOther.size());
    // The footer section has no rows; only its footer text shows.
    case Footer:
        return 0;
    default:
        // Security, PDF viewer, FTP and more apps have one row each.
        return 1;
    }
}

QString SettingVIewController::tableViewTitleForHeaderInSection(ui::TableView*, int section) {
    switch (section) {
    case Security:
        return key("tablesectionlabel_Security");
    case PdfViewer:
        return key("tablesectionlabel_PDF Viewer");
    case FtpServer:
        return QStringLiteral("FTP Server");
    case Other:
        return key("tablesectionlabel_Other");
    case UserManual:
        return key("tablesectionlabel_User Manuel");
    case Share:
        return key("tablesectionlabel_Share");
    case MoreApps:
        return key("More Apps");
    default:
        return {};
    }
}

QString SettingVIewController::tableViewTitleForFooterInSection(ui::TableView*, int section) {
    return section == Footer ? footerText() : QString();
}

// Two lines: display name and version, then the web address.
QString SettingVIewController::footerText() {
    return QStringLiteral("%1 v%2\n")
               .arg(QString::fromLatin1(fnd::BuildSettings::displayName),
                    QString::fromLatin1(fnd::BuildSettings::version)) +
           QString::fromLatin1(fnd::BuildSettings::webUrl);
}

ui::TableViewCell* SettingVIewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                         const ui::IndexPath& ip) {
    auto* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("SettingCell"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Value1, QStringLiteral("SettingCell"));
    // Set before addSwitch, which turns selection off again for switch rows.
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Blue);
    // Long share names shrink on a narrow phone rather than lose their ends.
    cell->textLabel()->setAdjustsFontSizeToFitWidth(ip.section == Share, 13);
    const auto addSwitch = [cell](bool on, std::function<void(ui::Switch*)> action) {
        auto* sw = new ui::Switch;
        sw->setOn(on);
        sw->setOnTintColor(ThemePalette::tint());
        sw->onValueChanged = std::move(action);
        cell->setAccessoryView(sw);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    };
    auto& settings = SettingsStore::standard();
    switch (ip.section) {
    case Security:
        cell->textLabel()->setText(key("Passcode Lock"));
        // Reads On when the store reports a main passcode set.
        cell->detailTextLabel()->setText(StoredSecret::isSet(StoredSecret::mainPasscode) ? key("On")
                                                                                         : key("Off"));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        break;
    case PdfViewer:
        cell->textLabel()->setText(key("Custom"));
        // The switch shows the stored flag inverted: on means the flag is false, and
        // hideShowCustomViewer stores the inverse back.
        addSwitch(!settings.boolForKey(kPdfViewer), [this](ui::Switch* s) { hideShowCustomViewer(s); });
        break;
    case FtpServer:
        cell->textLabel()->setText(QStringLiteral("FTP sharing"));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        break;
    case Other:
        if (ip.row == 0) {
            cell->textLabel()->setText(key("Status Bar"));
            addSwitch(m_statusBarWanted, [this](ui::Switch* s) { hideShowStatusBar(s); });
        } else if (ip.row == 1) {
            cell->textLabel()->setText(key("Lock Orientation"));
            addSwitch(settings.boolForKey(kOrientation), [this](ui::Switch* s) { Changeorientation(s); });
        } else {
            cell->textLabel()->setText(key("Auto Name (Audio)"));
            addSwitch(settings.boolForKey(kAudio), [this](ui::Switch* s) { ChangeAudioSetting(s); });
        }
        break;
    case UserManual:
        cell->textLabel()->setText(arrShare.value(ip.row));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        break;
    case Share:
        cell->textLabel()->setText(arrOther.value(ip.row));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        break;
    case MoreApps:
        cell->textLabel()->setText(QStringLiteral("See All"));
        cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
        break;
    default:
        break;
    }
    return cell;
}

ui::Switch* SettingVIewController::switchAt(Section section, int row) const {
    // Only a cell the table currently has yields a switch; any other row gives null.
    auto* cell = tblView ? tblView->cellForRowAtIndexPath({section, row}) : nullptr;
    return cell ? qobject_cast<ui::Switch*>(cell->accessoryView()) : nullptr;
}

std::optional<ui::IndexPath>
SettingVIewController::tableViewWillSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& ip) {
    // Rows holding a switch only answer to their switch.
    if (ip.section == PdfViewer || ip.section == Other)
        return std::nullopt;
    return ip;
}

void SettingVIewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& ip) {
    // The selection is cleared at once; rows act as buttons, not as a lasting choice.
    table->deselectRowAtIndexPath(ip, true);
    auto* nav = navigationController();
    switch (ip.section) {
    case Security:
        if (nav)
            nav->pushViewController(std::make_unique<LockpadSettingsViewController>(), true);
        break;
    case FtpServer:
        if (nav)
            nav->pushViewController(TransferScreens::shared().makeFtpSettings(), true);
        break;
    case UserManual:
        ReadFile(ip.row);
        break;
    case Share:
        shareRowTapped(ip.row);
        break;
    case MoreApps:
        if (nav)
            nav->pushViewController(std::make_unique<MoreAppsViewControlller>(), true);
        break;
    default:
        break;
    }
}

// --- Switches ---

void SettingVIewController::hideShowCustomViewer(ui::Switch* sender) {
    (new ui::AlertView(key("alert_Attention"), key("sett_custom_alert_message"), nullptr,
                       QStringLiteral("Ok"), {}))
        ->show();
    // Stored inverted, the way the cell reads it: switch on stores false.
    store(kPdfViewer, !sender->isOn());
}

void SettingVIewController::hideShowStatusBar(ui::Switch* sender) {
    // The step goes to the switch's new state, so quick toggles end where the switch is.
    const bool show = sender->isOn();
    // Kept so the delayed step and the cell follow the latest toggle: on then quickly off leaves
    // the completion seeing false, and the bar stays hidden.
    m_statusBarWanted = show;
    ui::Window* window = ui::Window::keyWindow();
    if (show) {
        // The bars move down first, then the strip fades in.
        ui::Animation::run(
            this, ui::Animation::kDefaultDuration, [] {},
            [this, window] {
                if (window && m_statusBarWanted)
                    window->setStatusBarHidden(false);
            });
    } else if (window) {
        // Hiding happens at once, with no animation.
        window->setStatusBarHidden(true);
    }
    store(kStatusBar, show);
}

void SettingVIewController::Changeorientation(ui::Switch* sender) {
    store(kOrientation, sender->isOn());
}

void SettingVIewController::ChangeAudioSetting(ui::Switch* sender) {
    store(kAudio, sender->isOn());
}

// --- User guide ---

void SettingVIewController::ReadFile(int row) {
    // A second tap while the guide is still being prepared is ignored.
    if (!navigationController() || m_openingGuide)
        return;
    // The guide is put in the cache (again when it is not this build's) off the GUI thread;
    // the previewer comes once it is there.
    m_openingGuide = true;
    // A row beyond arrTemp falls back to its first name.
    UserGuide::cachedCopy(
        arrTemp.value(row, arrTemp.value(0)), this,
        [this, row](bool ok, const QString& path, const QString& error) {
            // Cleared on either outcome so the row can be tapped again.
            m_openingGuide = false;
            if (!ok) {
                (new ui::AlertView(key("alert_Attention"),
                                   QStringLiteral("The user guide could not be opened: %1").arg(error),
                                   nullptr, QStringLiteral("Ok"), {}))
                    ->show();
                return;
            }
            // Kept for previewControllerPreviewItemAtIndex, which returns this one path for every
            // index.
            m_guidePath = path;
            // Only over this screen: the user may have gone elsewhere meanwhile.
            if (auto* nav = navigationController(); nav && nav->topViewController() == this)
                showGuide(row);
        });
}

void SettingVIewController::showGuide(int row) {
    auto* nav = navigationController();
    auto previewer = std::make_unique<preview::QLPreviewController>();
    previewer->setDataSource(this);
    previewer->setCurrentPreviewItemIndex(row);
    singletap = new ui::TapGestureRecognizer(1, previewer.get());
    singletap->addToView(previewer->view());
    // A single tap on the preview toggles both bars.
    singletap->onAction = [this](ui::GestureRecognizer*) { ShowHideNavigationBar(); };
    nav->toolbar()->setTintColor(ThemePalette::tint());
    // The toolbar is shown before the push so the preview opens with it; viewWillAppear hides it
    // again on return.
    nav->setToolbarHidden(false);
    nav->pushViewController(std::move(previewer), true);
}

void SettingVIewController::ShowHideNavigationBar() {
    // isNavController records whether the bars are hidden; each tap flips it.
    isNavController = !isNavController;
    setBarsHidden(isNavController);
}

void SettingVIewController::setBarsHidden(bool hidden) {
    if (auto* nav = navigationController()) {
        nav->setToolbarHidden(hidden, true);
        nav->setNavigationBarHidden(hidden, true);
    }
}

int SettingVIewController::numberOfPreviewItemsInPreviewController(preview::QLPreviewController*) {
    // One preview item per user-guide row, all resolved to m_guidePath.
    return int(arrShare.size());
}

QUrl SettingVIewController::previewControllerPreviewItemAtIndex(preview::QLPreviewController*, int) {
    return QUrl::fromLocalFile(m_guidePath);
}

// --- Share ---

void SettingVIewController::shareRowTapped(int row) {
    const QString support = QString::fromLatin1(fnd::BuildSettings::supportEmail);
    switch (row) {
    case RateRow:
        // The alert is kept so the delegate call can tell it apart from other alerts.
        m_ratingAlert = new ui::AlertView(key("rate_alert_title"), key("rate_alert_message"), this, QString(),
                                          {QStringLiteral("Done"), QStringLiteral("Rate Now")});
        m_ratingAlert->show();
        break;
    case TellAFriendRow:
        // No recipient; the store link is HTML-escaped because the mail is sent as HTML.
        emailSubjectAndWithT0AndWithBody(
            QStringLiteral("Quarry Desk-Universal File Reader/Manager App for iOS"), QString(),
            kMailBody +
                QStringLiteral(
                    "Download this amazing app from app store for your iPhone/iPad <a href=\"%1\">File</a>")
                    .arg(QString::fromLatin1(fnd::BuildSettings::storeUrl).toHtmlEscaped()));
        break;
    case BusinessRow:
        emailSubjectAndWithT0AndWithBody(QStringLiteral("Business Inquiry with Marlowfield Pvt. Ltd."),
                                         support, kMailBody);
        break;
    case BugRow:
        emailSubjectAndWithT0AndWithBody(QStringLiteral("Issue from File"), support, kMailBody);
        break;
    case QueryRow:
        emailSubjectAndWithT0AndWithBody(QStringLiteral("General Query/Suggestion"), support, kMailBody);
        break;
    case RecoveryRow:
        RecoveryMail::compose(this);
        break;
    default:
        break;
    }
}

void SettingVIewController::emailSubjectAndWithT0AndWithBody(const QString& subject, const QString& recipient,
                                                             const QString& body) {
    auto& composer = mail::MailComposer::shared();
    // Without a mail account the tap does nothing and nothing is shown.
    if (!composer.canSendMail())
        return;
    mail::MailMessage message;
    message.subject = subject;
    if (!recipient.isEmpty())
        message.toRecipients << recipient;
    message.body = body;
    message.isHTML = true;
    composer.compose(message, {});
}

void SettingVIewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    // Only button index 1 of the rating alert rates the app; other alerts and buttons do nothing
    // here.
    if (alert == m_ratingAlert && index == 1)
        RatingPrompt::rateApp();
}
