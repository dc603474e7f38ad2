/*
 * Shows the Wi-Fi transfer screen and drives a LanshelfFileService that it creates in viewDidLoad.
 * Serving starts in viewWillAppear and stops in viewDidDisappear. While the screen is showing, it
 * also stops when the app enters the background and starts again when the app becomes active.
 * loadView builds the widgets, and layout places them on every resize and after each text change.
 * m_service exists only from viewDidLoad on, so startServing and stopServing depend on that order,
 * while fileList and loadFileList allow for its absence.
 */
#include "Wi-Fi/LanshelfViewController.h"
#include "common/LocalizedKey.h"
#include "common/Names.h"
#include "common/ThemePalette.h"

#include "Wi-Fi/LanshelfFileService.h"
#include "foundation/Device.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ResizingView.h"

namespace {
// Returned by reference when there is no service, so the reference stays valid.
const QStringList kEmpty;

} // namespace

LanshelfViewController::LanshelfViewController(QObject* parent) : ui::ViewController(parent) {}

LanshelfViewController::~LanshelfViewController() {
    // Requests still in flight get 404/503 instead of reaching a screen that is going.
    if (m_service) {
        m_service->setFileResourceDelegate(nullptr);
        m_service->stop();
    }
}

const QStringList& LanshelfViewController::fileList() const {
    return m_service ? m_service->fileList() : kEmpty;
}

void LanshelfViewController::loadFileList() {
    if (m_service)
        m_service->loadFileList();
}

void LanshelfViewController::loadView() {
    auto* view = new ui::ResizingView;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, ui::Color::groupedBackground());
    view->setPalette(p);

    const bool pad = fnd::Device::isPad();
    auto* icon = new ui::ImageView(ui::Image::named(QStringLiteral("wifi-transfer.svg")), view);
    icon->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    m_icon = icon;

    lblWiFi = new ui::Label(QString(), view);
    lblWiFi->setTextFont(ui::Font::boldSystem(pad ? 24 : 19));
    lblWiFi->setTextColor(ui::Color::text());
    lblWiFi->setTextAlignment(Qt::AlignHCenter);
    lblWiFi->setNumberOfLines(0);

    // The address sits on a white card so it reads as the thing to type.
    m_card = new QWidget(view);
    m_card->setObjectName(QStringLiteral("addressCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(ThemePalette::cardStyleSheet(QStringLiteral("addressCard"), 12));
    urlLabel = new ui::Label(QString(), m_card);
    urlLabel->setTextFont(ThemePalette::boldFont(18));
    urlLabel->setAdjustsFontSizeToFitWidth(true, 10);
    urlLabel->setTextColor(ui::Color::tint());
    urlLabel->setTextAlignment(Qt::AlignHCenter);
    urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lblText = new ui::Label(QString(), view);
    lblText->setTextFont(ui::Font::system(pad ? 17 : 15));
    lblText->setTextColor(ui::Color::secondaryText());
    lblText->setTextAlignment(Qt::AlignHCenter);
    lblText->setNumberOfLines(0);

    view->onResize = [this] { layout(); };
    setView(view);
}

void LanshelfViewController::layout() {
    QWidget* v = view();
    const bool pad = fnd::Device::isPad();
    const int width = v->width();
    // On a phone 375 wide, the column is min(343, 420) = 343 and x is 16.
    const int column = std::min(width - (pad ? 80 : 32), pad ? 560 : 420);
    const int x = (width - column) / 2;
    const int subtitleHeight = lblWiFi->heightForWidth(column) > 0 ? lblWiFi->heightForWidth(column) : 30;
    const int cardHeight = pad ? 64 : 52;
    const int textHeight = lblText->heightForWidth(column) > 0 ? lblText->heightForWidth(column) : 60;
    const int gap = pad ? 20 : 14;
    const int texts = subtitleHeight + gap + cardHeight + gap + textHeight;
    // The texts come first: on a short screen (a phone turned sideways) the icon shrinks,
    // or goes, to leave them room.
    int top = pad ? std::max(48, v->height() / 6) : 28;
    int iconSize = pad ? 128 : 84;
    const int room = v->height() - texts - gap;
    // With texts of 170 and a gap of 14, a phone 280 high has room 96. Since 28 + 84 + 14 > 96,
    // top becomes 16 and the icon 66. At height 240 the icon would be 26, below 40, so it is
    // hidden.
    if (top + iconSize + gap > room) {
        top = std::min(top, 16);
        iconSize = std::max(0, room - top - gap);
        if (iconSize < 40)
            iconSize = 0;
    }
    m_icon->setVisible(iconSize > 0);
    int y = top;
    m_icon->setGeometry((width - iconSize) / 2, y, iconSize, iconSize);
    if (iconSize > 0)
        y += iconSize + gap;
    lblWiFi->setGeometry(x, y, column, subtitleHeight);
    y += subtitleHeight + gap;
    m_card->setGeometry(x, y, column, cardHeight);
    // The URL label is placed inside the card, inset 14 on each side.
    urlLabel->setGeometry(14, 0, column - 28, cardHeight);
    y += cardHeight + gap;
    lblText->setGeometry(x, y, column, textHeight);
}

void LanshelfViewController::viewDidLoad() {
    m_service = std::make_unique<LanshelfFileService>();
    // The hook runs before anything is served, so the caller can still set up the service, for
    // example its delegate.
    if (onServiceMade)
        onServiceMade(*m_service);
    // With the back button hidden, Done is the only way off this screen.
    navigationItem().setHidesBackButton(true, true);
    setTitle(key("wifi_bartitle"));
    auto* close = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    close->onTap = [this](ui::BarButtonItem*) { closeButtonTapped(); };
    navigationItem().setLeftBarButtonItem(close);
    lblText->setText(key("wifi_urlText"));
    // Nothing is served while the application is in the background.
    if (auto* app = ui::Application::shared()) {
        connect(app, &ui::Application::didEnterBackground, this, [this] {
            if (appearance() == Appearance::Appeared)
                stopServing();
        });
        connect(app, &ui::Application::didBecomeActive, this, [this] {
            if (appearance() == Appearance::Appeared)
                startServing();
        });
    }
    // Placed here with the texts set so far; startServing lays out again once the address is
    // known.
    layout();
}

void LanshelfViewController::viewWillAppear(bool) {
    startServing();
}

void LanshelfViewController::viewDidDisappear(bool) {
    stopServing();
}

void LanshelfViewController::startServing() {
    lblWiFi->setText(key("wifi_subtitle"));
    // A failure is logged and its reason shown instead of an address where nothing listens.
    if (m_service->start()) {
        urlLabel->setText(m_service->addressLine());
        urlLabel->setTextColor(ui::Color::tint());
        lblText->setText(key("wifi_urlText"));
    } else {
        urlLabel->setText(key("wifi_not_serving"));
        urlLabel->setTextColor(ui::Color::secondaryText());
        // The localized text carries "%@" where the failure's reason goes.
        lblText->setText(
            key("wifi_not_serving_reason").replace(QLatin1String("%@"), m_service->startError()));
    }
    // Text heights change with the message, so the positions are worked out again.
    layout();
}

void LanshelfViewController::stopServing() {
    m_service->stop();
    // Clears the address so that no address is shown while nothing is listening.
    urlLabel->setText(QString());
}

void LanshelfViewController::closeButtonTapped() {
    // While an alert is already up, another tap opens no second one.
    if (closeAlert)
        return;
    closeAlert = new ui::AlertView(key("alert_Attention"), key("wifi_alert_message"), this,
                                   key("alert_btnNo"), {key("alert_btnYes")});
    closeAlert->show();
}

void LanshelfViewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) {
    // Only button index 1 of this screen's own alert pops the screen; anything else leaves it
    // showing.
    if (alert != closeAlert || index != 1)
        return;
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool LanshelfViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    // Rotation is refused while the ORIENTATION setting is on.
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
