/*
 * Holds application-wide services: the rotation rule for navigation stacks, Dropbox configuration
 * checks and session alerts, a counted network activity indicator, the shared busy panel and the
 * progress alert. holdActivityIndicator and holdProgressView show a display and return a
 * DisplayHold. That hold hides the display only while the delegate still records its ticket as the
 * owner, so a newer show takes over and an older release does nothing. The download progress bar
 * is touched only when it exists.
 */
#include "shell/MTAppDelegate.h"

#include "common/Names.h"
#include "common/ThemePalette.h"
#include "common/Utility.h"
#include "foundation/Device.h"
#include "foundation/SettingsStore.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "widgets/ActivityPanel.h"
#include "widgets/ProgressAlert.h"
#include "widgets/ProgressBar.h"

#include <QLabel>
#include <QRegularExpression>

using fnd::SettingsStore;

namespace {
bool onlyLettersAndDigits(const QString& s) {
    // The pattern accepts the empty string, so an empty key or secret passes this check.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]*$"));
    return re.match(s).hasMatch();
}
} // namespace

// Rules are installed for every navigation controller; they weigh the whole stack and the
// ORIENTATION setting, not the top screen alone.
void MTAppDelegate::installRotationRule() {
    using Rotation = ui::ViewController::StackRotation;
    const auto stackHolds = [](const ui::NavigationController& nav, Rotation rotation) {
        for (ui::ViewController* screen : nav.viewControllers())
            if (screen->stackRotation() == rotation)
                return true;
        return false;
    };
    const auto turnsAnyway = [](const ui::NavigationController& nav) {
        return nav.topViewController() && nav.topViewController()->turnsDespiteRotationLock();
    };
    // Kept in portrait, still or not: by a screen on the stack that keeps it, or by the
    // rotation lock (a screen that turns anyway aside).
    const auto keptStill = [=](const ui::NavigationController& nav) {
        // With the lock setting on and a top screen that does not turn anyway, the stack is kept;
        // a HoldsPortrait screen anywhere on the stack keeps it whatever the setting.
        return stackHolds(nav, Rotation::HoldsPortrait) ||
               (!turnsAnyway(nav) && SettingsStore::standard().boolForKey(Setting::ORIENTATION));
    };
    ui::NavigationController::shouldAutorotateRule() = [=](const ui::NavigationController& nav) {
        if (turnsAnyway(nav))
            return true;
        // A kept stack still turns back to portrait when it was left sideways (opened turned,
        // or turned by the passcode lock above it); it never turns away from it.
        if (keptStill(nav))
            return fnd::Device::orientation() != fnd::Orientation::Portrait;
        return true;
    };
    ui::NavigationController::supportedOrientationsRule() = [=](const ui::NavigationController& nav) {
        // On a tablet a HoldsPortraitOnPad screen also narrows the mask to portrait, but unlike
        // keptStill it does not affect autorotation.
        const bool portrait =
            keptStill(nav) || (fnd::Device::isPad() && stackHolds(nav, Rotation::HoldsPortraitOnPad));
        return portrait ? fnd::kOrientationMaskPortrait : fnd::kOrientationMaskAll;
    };
}

QColor MTAppDelegate::getColor(const QString& hex) const {
    return Utility::getColor(hex);
}

QString MTAppDelegate::dropboxConfigurationProblem(const QString& key, const QString& secret,
                                                   const QString& root, const QStringList& schemes) {
    // The checks run in order and only the first problem is reported; an empty result means none
    // was found.
    if (!onlyLettersAndDigits(key))
        return QStringLiteral("Make sure you set the app key correctly in the build settings.");
    if (!onlyLettersAndDigits(secret))
        return QStringLiteral("Make sure you set the app secret correctly in the build settings.");
    if (root.isEmpty())
        return QStringLiteral("Set your root to use either App Folder of full Dropbox");
    // No declared URL type at all counts as a scheme that is not set.
    if (schemes.isEmpty() || schemes.first() == QLatin1String("db-APP_KEY"))
        return QStringLiteral("Set your URL scheme correctly in the application's URL types.");
    return {};
}

void MTAppDelegate::sessionDidFailToLink(DropboxSession*, const QString& message) {
    (new ui::AlertView(QStringLiteral("Dropbox"), message, nullptr, QStringLiteral("OK"), {}))->show();
}

void MTAppDelegate::sessionDidReceiveAuthorizationFailure(DropboxSession*, const QString& userId) {
    relinkUserId = userId;
    // The delegate receives the relink alert's buttons, and relinkUserId keeps the user to relink.
    m_relinkAlert =
        new ui::AlertView(QStringLiteral("Dropbox Session Ended"), QStringLiteral("Do you want to relink?"),
                          this, QStringLiteral("Cancel"), {QStringLiteral("Relink")});
    m_relinkAlert->show();
}

void MTAppDelegate::networkRequestStarted() {
    // The indicator appears on the first start and goes only when the count is back to zero: two
    // starts and one stop leave it visible.
    if (m_networkRequests == 0 && window)
        window->setNetworkActivityIndicatorVisible(true);
    ++m_networkRequests;
}

void MTAppDelegate::networkRequestStopped() {
    // A stop without a start must not drive the count below zero.
    if (m_networkRequests == 0)
        return;
    if (--m_networkRequests == 0 && window)
        window->setNetworkActivityIndicatorVisible(false);
}

void MTAppDelegate::showActivityIndicatorAndWithName(QWidget* view, const QString& title) {
    // Once the owner is cleared, no earlier hold matches, and that hold's release will not hide
    // this panel.
    m_busyOwner = nullptr; // a plain show belongs to no hold
    if (!activityIndicator)
        activityIndicator = std::make_unique<widgets::ActivityPanel>(QStringLiteral("Loading..."));
    activityIndicator->setTitle(title);
    if (view)
        activityIndicator->setCenter(QPointF(view->width() / 2.0, view->height() / 2.0));
    activityIndicator->startAnimating();
    activityIndicator->addToView(view);
}

void MTAppDelegate::hideActivityIndicator() {
    if (!activityIndicator)
        return;
    activityIndicator->stopAnimating();
    activityIndicator->removeFromView();
}

void MTAppDelegate::showProgressView() {
    // Does nothing until holdProgressView has created the alert.
    if (!altProgress)
        return;
    altProgress->setBackgroundColor(ui::Color::clear());
    altProgress->setCornerRadius(11);
    altProgress->setClipsToBounds(true);
    altProgress->show(window.get());
}

DisplayHold MTAppDelegate::holdDisplay(const void* MTAppDelegate::*owner, void (*hide)(MTAppDelegate&)) {
    // The callback looks the delegate up afresh and compares the recorded owner with its own
    // ticket, so a hold overtaken by a newer one hides nothing.
    DisplayHold hold = DisplayHold::make([owner, hide](const void* ticket) {
        MTAppDelegate* app = shared();
        if (!app || app->*owner != ticket)
            return;
        app->*owner = nullptr;
        hide(*app);
    });
    // Recording the ticket makes this hold the current owner and displaces any earlier one.
    this->*owner = hold.ticket();
    return hold;
}

DisplayHold MTAppDelegate::holdActivityIndicator(QWidget* view, const QString& title) {
    showActivityIndicatorAndWithName(view, title);
    return holdDisplay(&MTAppDelegate::m_busyOwner, [](MTAppDelegate& app) { app.hideActivityIndicator(); });
}

DisplayHold MTAppDelegate::holdProgressView(const QString& title) {
    // Each call replaces the previous alert, whose hold then no longer owns the display.
    altProgress = std::make_unique<widgets::ProgressAlert>(title);
    showProgressView();
    return holdDisplay(&MTAppDelegate::m_progressOwner, [](MTAppDelegate& app) {
        if (!app.altProgress)
            return;
        app.altProgress->hide();
        app.altProgress.reset();
    });
}

widgets::ProgressAlert* MTAppDelegate::progressViewOf(const DisplayHold& hold) const {
    // The alert is handed out only through the hold that still owns it; a stale or empty hold gets
    // null.
    return hold.isHeld() && m_progressOwner == hold.ticket() ? altProgress.get() : nullptr;
}

void MTAppDelegate::initProgressBar(const QString& text) {
    if (progressBarDownloadPDF)
        progressBarDownloadPDF->setText(text);
}

// percent runs from 0 to 100: a value of 50 with 2097152 bytes sets the bar to 0.5 and reads
// "50.00 % of 2.00 MB Finished."
void MTAppDelegate::updateProgressBar(double percent, double totalBytes) {
    if (progressBarDownloadPDF)
        progressBarDownloadPDF->setProgress(percent / 100.0);
    if (progressBarDownloadPDF)
        progressBarDownloadPDF->setText(
            QString::asprintf("%.2f %s of %.2f MB Finished.", percent, "%", totalBytes / 1048576.0));
}
