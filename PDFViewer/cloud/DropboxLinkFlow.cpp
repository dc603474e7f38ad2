/*
 * Checks whether a Dropbox account can be used now, and starts linking when it cannot.
 * ensureLinked shows an alert when the shared session is missing or not set up, and returns true
 * only once the session is linked. When the session says the user must paste a code, askForCode
 * puts up a single prompt whose buttons either cancel the link or finish it with the pasted text.
 */
#include "cloud/DropboxLinkFlow.h"

#include "cloud/DropboxSession.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("DropboxLinkFlow", text);
}
} // namespace

bool DropboxLinkFlow::ensureLinked() {
    DropboxSession* session = DropboxSession::sharedSession();
    if (!session || !session->isConfigured()) {
        (new ui::AlertView(QStringLiteral("Dropbox"), tr("Dropbox is not set up in this build."), nullptr,
                           QStringLiteral("OK"), {}))
            ->show();
        return false;
    }
    if (session->isLinked())
        return true;
    // A link started here still returns false, so the caller acts only on the user's next tap.
    if (session->linkFromController(nullptr) && session->pastesCode())
        askForCode();
    return false;
}

ui::AlertView* DropboxLinkFlow::codePrompt() {
    return s_prompt;
}

void DropboxLinkFlow::askForCode() {
    if (s_prompt)
        s_prompt->dismissWithClickedButtonIndexAnimated(s_prompt->cancelButtonIndex(), false);
    auto* prompt =
        new ui::AlertView(QStringLiteral("Dropbox"),
                          tr("Allow Pagewick in the browser, then paste here the code Dropbox shows."),
                          nullptr, QStringLiteral("Cancel"), {QStringLiteral("Link")});
    prompt->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
    prompt->onClick = [](ui::AlertView* alert, int index) {
        DropboxSession* session = DropboxSession::sharedSession();
        if (!session)
            return;
        if (index == alert->cancelButtonIndex())
            session->cancelLink();
        else
            session->finishLinkWithCode(alert->textFieldAtIndex(0)->text());
    };
    s_prompt = prompt;
    prompt->show();
}
