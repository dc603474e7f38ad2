/*
 * Provides the shared composer and the desktop composer that presents the compose sheet. shared()
 * returns the composer set through setShared when there is one, otherwise a static
 * DesktopMailComposer. The static QPointer from sheet() follows the one sheet that may be open and
 * goes null when that sheet is destroyed, so composeFrom refuses a second message while it lives.
 */
#include "mail/MailComposer.h"

#include "foundation/Device.h"
#include "mail/MailComposeViewController.h"
#include "mail/MailText.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QPointer>

namespace mail {

namespace {
MailComposer*& override() {
    // Not owned: setShared stores the raw pointer, and setting nullptr goes back to the desktop
    // composer.
    static MailComposer* composer = nullptr;
    return composer;
}

QPointer<MailComposeViewController>& sheet() {
    static QPointer<MailComposeViewController> s;
    return s;
}
} // namespace

MailComposer& MailComposer::shared() {
    static DesktopMailComposer desktop;
    return override() ? *override() : desktop;
}

void MailComposer::setShared(MailComposer* composer) {
    override() = composer;
}

ui::ViewController* DesktopMailComposer::currentSheet() {
    return sheet();
}

void DesktopMailComposer::compose(const MailMessage& message, Finished finished) {
    composeFrom(nullptr, message, std::move(finished));
}

void DesktopMailComposer::composeFrom(ui::ViewController* requester, const MailMessage& message,
                                      Finished finished) {
    // Every refusal answers Failed at once, with the reason; a null callback is skipped.
    const auto refuse = [&finished](const QString& why) {
        if (finished)
            finished(MailComposeResult::Failed, why);
    };
    if (sheet()) {
        refuse(QStringLiteral("Another message is still being written."));
        return;
    }
    ui::Window* window = ui::Window::keyWindow();
    if (!window || !window->rootViewController()) {
        refuse(QStringLiteral("There is no window to write the message in."));
        return;
    }
    MailMessage shown = message;
    // An HTML body is turned into text through MailText first, so the sheet receives and sends
    // plain text.
    if (shown.isHTML) {
        shown.body = MailText::fromHtml(shown.body);
        shown.isHTML = false;
    }
    auto screen = std::make_unique<MailComposeViewController>(shown, std::move(finished));
    // Recorded before presenting, so any compose call from here on is refused until the sheet is
    // gone.
    sheet() = screen.get();
    auto nav = std::make_unique<ui::NavigationController>(std::move(screen));
    nav->setModalPresentationStyle(ui::ViewController::PresentationStyle::FormSheet);
    nav->setPresentationKey(QString::fromLatin1(kPresentationKey));
    ui::NavigationBar* bar = nav->navigationBar();
    bar->setBackgroundImage(ui::Image::named(QStringLiteral("navigationbar-ipad.png")));
    if (fnd::Device::isPad())
        bar->setTintColor(ui::Color::tint());
    // Asked from inside the lock (its recovery mail): over the lock, the only screens that
    // take input then. Anything else goes above all, waiting while the lock is up.
    if (requester && window->isLocked() && window->canReach(requester)) {
        requester->presentViewController(std::move(nav), true);
        return;
    }
    // Refused only when a sheet is up already: the unused one answers as cancelled.
    window->presentAboveAll(std::move(nav), true);
}

} // namespace mail
