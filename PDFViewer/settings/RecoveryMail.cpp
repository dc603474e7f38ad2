/*
 * Opens the password-recovery mail for a screen. Without a recovery code in this build, it shows
 * an alert instead. Otherwise it asks StoredSecret to prepare the recovery pair, and once that is
 * ready it fills a mail to the support address with the stored time stamp and hands it to the
 * shared composer.
 */
#include "settings/RecoveryMail.h"

#include "common/Names.h"
#include "common/RecoveryCode.h"
#include "common/StoredSecret.h"
#include "foundation/BuildSettings.h"
#include "foundation/Localized.h"
#include "foundation/SettingsStore.h"
#include "mail/MailComposer.h"
#include "settings/PasswordForm.h"
#include "ui/ViewController.h"

#include <QPointer>

namespace {
QString attention() {
    return fnd::Localized::string(QStringLiteral("alert_Attention"));
}
} // namespace

void RecoveryMail::compose(ui::ViewController* screen) {
    if (!RecoveryCode::isAvailable()) {
        PasswordForm::alert(attention(),
                            fnd::Localized::string(QStringLiteral("recovery_unavailable_message")),
                            QStringLiteral("Ok"), screen);
        return;
    }
    // The pair is made on first need; the mail carries its time stamp.
    StoredSecret::ensureRecoveryPair(screen, [guard = QPointer<ui::ViewController>(screen)](bool ready) {
        if (!ready) {
            PasswordForm::alert(attention(),
                                QStringLiteral("The recovery code could not be prepared: the credential "
                                               "store is not available."),
                                QStringLiteral("Ok"), guard);
            return;
        }
        auto& composer = mail::MailComposer::shared();
        // Without a mail account nothing is shown.
        if (!composer.canSendMail())
            return;
        mail::MailMessage message;
        message.subject = QStringLiteral("Private Folder Password Recovery");
        const QString support = QString::fromLatin1(fnd::BuildSettings::supportEmail);
        // An empty build setting leaves the mail without a recipient.
        if (!support.isEmpty())
            message.toRecipients << support;
        message.body =
            QStringLiteral("Send the below mentioned code to us. We will send you the new password "
                           "within 24 hrs. \n Code - %1")
                .arg(fnd::SettingsStore::standard().stringForKey(Setting::TimeStamp));
        message.isHTML = true;
        composer.composeFrom(guard, message, {});
    });
}
