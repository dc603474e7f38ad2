/*
 * Shows the introduction pictures one at a time. loadView builds a full-height image view over a
 * row with Skip on the left and Next on the right. viewDidLoad picks a file-name pattern for the
 * device and fills in five picture names. Each appearance starts again at the first picture. Next
 * moves forward and acts as Skip on the last picture, and Skip pushes the library list for
 * Documents.
 */
#include "app/GettingStartedViewController.h"
#include "common/ThemePalette.h"

#include "foundation/Device.h"
#include "foundation/Paths.h"
#include "library/MTViewController.h"
#include "shell/MTAppDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

GettingStartedViewController::GettingStartedViewController(QObject* parent) : ui::ViewController(parent) {
    // The guide turns down every orientation except portrait.
    setPortraitOnly(true);
}

void GettingStartedViewController::loadView() {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, ThemePalette::background());
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 12);
    imgView = new ui::ImageView({}, view);
    imgView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    // A stretch factor of 1 gives the picture all the spare height; the button row keeps its
    // natural height.
    layout->addWidget(imgView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    m_skip = new ui::Button(ui::Button::Type::RoundedRect, view);
    m_skip->setTitle(QStringLiteral("Skip"));
    m_skip->onTap = [this](ui::Button*) { btnSkipClicked(); };
    m_next = new ui::Button(ui::Button::Type::RoundedRect, view);
    m_next->setTitle(QStringLiteral("Next"));
    m_next->onTap = [this](ui::Button*) { btnNextClicked(); };
    buttons->addWidget(m_skip);
    // The stretch pushes Skip to the left edge and Next to the right.
    buttons->addStretch();
    buttons->addWidget(m_next);
    layout->addLayout(buttons);
    setView(view);
}

void GettingStartedViewController::viewDidLoad() {
    appDelegate = MTAppDelegate::shared();
    imageNumber = 0;
    QString pattern;
    // iPad pictures first, then phones with a 480-point screen, then all taller phones. For
    // example, on a 480 screen arrImage becomes gettingstarted_4_1.png through
    // gettingstarted_4_5.png.
    if (fnd::Device::isPad())
        pattern = QStringLiteral("gettingstarted-ipad-%1.png");
    else if (fnd::Device::screenHeight() == 480)
        pattern = QStringLiteral("gettingstarted_4_%1.png");
    else
        pattern = QStringLiteral("gettingstarted_5_%1.png");
    // Cleared first, so loading the view again gives five names, not ten.
    arrImage.clear();
    for (int i = 1; i <= 5; ++i)
        arrImage << pattern.arg(i);
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void GettingStartedViewController::viewWillAppear(bool) {
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    // Every appearance restarts at the first picture, even when coming back from the pushed list.
    showImage(0);
}

void GettingStartedViewController::showImage(int index) {
    imageNumber = index;
    if (imgView)
        imgView->setImage(ui::Image::named(arrImage.value(index)));
}

void GettingStartedViewController::btnNextClicked() {
    // With five pictures the last index is 4: Next on picture 4 goes to Skip instead of running
    // past the end. An empty list also leads straight to Skip, because size() - 1 is -1.
    if (imageNumber >= arrImage.size() - 1) {
        btnSkipClicked();
        return;
    }
    showImage(imageNumber + 1);
}

void GettingStartedViewController::btnSkipClicked() {
    auto* nav = navigationController();
    // Without a navigation controller, Skip does nothing.
    if (!nav)
        return;
    auto list = std::make_unique<MTViewController>();
    list->setCurrentPath(fnd::Paths::documents());
    // The list is pushed rather than swapped in, so the guide stays below it on the stack.
    nav->pushViewController(std::move(list), true);
}
