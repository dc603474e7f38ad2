/*
 * Builds a screen that shows a device-specific picture and, when a folder was given, a caption
 * naming that folder, under a navigation bar whose only control is Cancel. presentFrom wraps a new
 * instance in its own navigation controller, styles that bar from the device kind or from the
 * caller's bar, and presents it modally over the caller. Cancel dismisses through whichever
 * controller was presented, so it works both inside that stack and when the screen is shown on its
 * own.
 */
#include "shared/LocationErorViewController.h"

#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/Device.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

#include <QDir>
#include <QVBoxLayout>

namespace {
const QString kBarImage = QStringLiteral("navigationbar-ipad.png");
}

LocationErorViewController::LocationErorViewController(const QString& folder, QObject* parent)
    : ui::ViewController(parent), m_folder(folder) {
    setTitle(QStringLiteral("Pick Photos"));
    cancelEdit = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    // When the screen sits in a navigation controller, that controller is what was presented, so
    // its presenter is asked to dismiss; with no presenter the tap does nothing.
    cancelEdit->onTap = [this](ui::BarButtonItem*) {
        ui::ViewController* shown =
            navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
        if (ui::ViewController* presenter = shown->presentingViewController())
            presenter->dismissViewControllerAnimated(true);
    };
    navigationItem().setLeftBarButtonItem(cancelEdit);
}

QString LocationErorViewController::imageName() {
    return fnd::Device::isPad() ? QStringLiteral("locationerror-ipad.png")
                                : QStringLiteral("locationerror-iphone@2x.png");
}

void LocationErorViewController::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, Qt::white);
    view->setPalette(p);
    auto* layout = new QVBoxLayout(view);
    imageView = new ui::ImageView(ui::Image::named(imageName()), view);
    imageView->setObjectName(QStringLiteral("imageView"));
    layout->addWidget(imageView, 1);
    // The picture tells how; the words say which folder.
    if (!m_folder.isEmpty()) {
        auto* caption = new ui::Label(QStringLiteral("Pagewick cannot read the folder"), view);
        // Native separators show the path the way the platform writes it, for example backslashes
        // on Windows.
        lblFolder = new ui::Label(QDir::toNativeSeparators(m_folder), view);
        lblFolder->setObjectName(QStringLiteral("lblFolder"));
        // A long path keeps its start and its last folder.
        lblFolder->setLineBreakMode(Qt::ElideMiddle);
        // The tooltip keeps the whole path reachable when middle elision shortens the label.
        lblFolder->setToolTip(lblFolder->text());
        for (ui::Label* label : {caption, lblFolder.data()}) {
            label->setAlignment(Qt::AlignCenter);
            label->setContentsMargins(16, 0, 16, 0);
            label->setTextColor(ThemePalette::fileNameText());
            layout->addWidget(label);
        }
        // Set after the loop so only the path is bold, not the caption above it.
        lblFolder->setTextFont(ui::Font::boldSystem(13));
        layout->addSpacing(12);
    }
    setView(view);
}

void LocationErorViewController::viewDidLoad() {
    // Phones put the shared bar image on the surrounding bar; tablets keep the styling presentFrom
    // gave.
    navigationItem().setHidesBackButton(true);
    if (!fnd::Device::isPad())
        if (auto* nav = navigationController())
            nav->navigationBar()->setBackgroundImage(ui::Image::named(kBarImage));
}

LocationErorViewController* LocationErorViewController::presentFrom(ui::ViewController& caller,
                                                                    const QString& folder) {
    // The raw pointer is taken before the screen moves into the navigation controller, which then
    // owns it; this pointer is what the caller gets back.
    auto screen = std::make_unique<LocationErorViewController>(folder);
    LocationErorViewController* shown = screen.get();
    auto nav = std::make_unique<ui::NavigationController>(std::move(screen));
    ui::NavigationBar* callerBar =
        caller.navigationController() ? caller.navigationController()->navigationBar() : nullptr;
    if (callerBar)
        callerBar->setBackgroundImage(ui::Image::named(kBarImage));
    ui::NavigationBar* bar = nav->navigationBar();
    if (fnd::Device::isPad()) {
        nav->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
        bar->setTintColor(ThemePalette::tint());
        bar->setBarStyle(ui::NavigationBar::Style::Black);
        bar->setTranslucent(true);
    } else if (callerBar) {
        bar->setTintColor(callerBar->tintColor());
        bar->setTranslucent(callerBar->isTranslucent());
        bar->setBarStyle(callerBar->barStyle());
    }
    caller.presentViewController(std::move(nav), true);
    return shown;
}
