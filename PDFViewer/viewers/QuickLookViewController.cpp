/*
 * Shows one photo over a black background, zoomed with a pinch and moved with a drag, with a tap
 * on the background toggling the navigation bar. The view is built in loadView and the gestures
 * are attached in viewDidLoad. viewWillAppear resets the transform and shows OrignalImage again.
 * All placement goes through layoutImage, which sizes the image view from the background's size,
 * the scale and the offset; it runs after each gesture step and each resize of the background.
 */
#include "viewers/QuickLookViewController.h"

#include "common/Names.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "ui/BarButtonItem.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Toolbar.h"

#include <QEvent>
#include <QVBoxLayout>

QuickLookViewController::QuickLookViewController(QObject* parent) : ui::ViewController(parent) {}

QuickLookViewController::~QuickLookViewController() = default;

void QuickLookViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    backgroundView = new QWidget(view);
    backgroundView->setObjectName(QStringLiteral("quickLookBackground"));
    backgroundView->setStyleSheet(QStringLiteral("#quickLookBackground { background: black; }"));
    // The filter lets a resize of the background lay the photo out again.
    backgroundView->installEventFilter(this);
    layout->addWidget(backgroundView, 1);
    imgView = new ui::ImageView({}, backgroundView);
    toolbar = new ui::Toolbar(view);
    auto* done = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    done->onTap = [this](ui::BarButtonItem*) { saveChanges(); };
    toolbar->setItems({new ui::BarButtonItem(ui::BarButtonItem::SystemItem::FlexibleSpace, this), done});
    layout->addWidget(toolbar);
    setView(view);
}

void QuickLookViewController::viewDidLoad() {
    m_pinch = new ui::PinchGestureRecognizer(this);
    m_pinch->addToView(imgView);
    m_pinch->onAction = [this](ui::GestureRecognizer*) { scaleImage(m_pinch); };
    m_pan = new ui::PanGestureRecognizer(this);
    m_pan->addToView(imgView);
    m_pan->onAction = [this](ui::GestureRecognizer*) { handlePan(m_pan); };
    m_tap = new ui::TapGestureRecognizer(1, this);
    m_tap->addToView(backgroundView);
    m_tap->onAction = [this](ui::GestureRecognizer*) { hideFilterView(); };
    setTitle(fnd::Localized::string(QStringLiteral("quick_bartitle")));
}

void QuickLookViewController::viewWillAppear(bool) {
    navigationItem().setHidesBackButton(false, true);
    m_scale = 1.0;
    m_offset = {};
    previousScale = 1.0;
    if (imgView) {
        imgView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
        // The image is set again each time the screen appears, since viewDidDisappear clears it.
        imgView->setImage(ui::Image(OrignalImage));
    }
    layoutImage();
}

void QuickLookViewController::viewDidDisappear(bool) {
    if (imgView)
        imgView->setImage({});
}

bool QuickLookViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == backgroundView && event->type() == QEvent::Resize)
        layoutImage();
    return ui::ViewController::eventFilter(watched, event);
}

void QuickLookViewController::layoutImage() {
    if (!imgView || !backgroundView)
        return;
    // The fitted frame, scaled about its centre, then moved.
    const QSizeF area = backgroundView->size();
    const QSizeF scaled = area * m_scale;
    const QPointF centre = QPointF(area.width() / 2, area.height() / 2) + m_offset;
    imgView->setGeometry(QRectF(centre.x() - scaled.width() / 2, centre.y() - scaled.height() / 2,
                                scaled.width(), scaled.height())
                             .toRect());
}

void QuickLookViewController::scaleImage(ui::PinchGestureRecognizer* recognizer) {
    if (!recognizer)
        return;
    // At the end previousScale holds the last gesture scale. When that is at or below 1 the view
    // snaps back to fitted, and previousScale is reset so the next pinch starts from 1.
    if (recognizer->state() == ui::GestureRecognizer::State::Ended) {
        // Smaller than fitted snaps back; larger stays zoomed.
        if (previousScale <= 1.0)
            m_scale = 1.0;
        previousScale = 1.0;
        layoutImage();
        return;
    }
    if (toolbar)
        toolbar->hide();
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    // Marked as hidden, so the next background tap shows the bar again.
    isNavController = true;
    // The factor follows the change since the last step: from 1.0 to 1.2 it is 1.2, then from 1.2
    // to 1.5 it is 1.3, so m_scale goes from 1 to 1.2 to 1.56.
    const double factor = 1.0 - (previousScale - recognizer->scale());
    m_scale *= factor;
    previousScale = recognizer->scale();
    layoutImage();
}

void QuickLookViewController::handlePan(ui::PanGestureRecognizer* recognizer) {
    if (!recognizer)
        return;
    m_offset += recognizer->translation();
    // The translation is reset after each step so only new movement is added to the offset.
    recognizer->setTranslation({});
    layoutImage();
}

void QuickLookViewController::hideFilterView() {
    auto* nav = navigationController();
    if (!nav)
        return;
    // isNavController true means the bar is hidden, and each tap flips it.
    if (!isNavController) {
        nav->setNavigationBarHidden(true, true);
        isNavController = true;
    } else {
        nav->setNavigationBarHidden(false, false);
        isNavController = false;
    }
}

void QuickLookViewController::saveChanges() {
    // The bar is shown again before popping, so it is not left hidden.
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->popViewControllerAnimated(true);
    }
}

// Rotation is refused while the orientation setting is on.
bool QuickLookViewController::shouldAutorotateToInterfaceOrientation(fnd::Orientation) {
    return !fnd::SettingsStore::standard().boolForKey(Setting::ORIENTATION);
}
