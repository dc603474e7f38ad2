/*
 * Shows a one-button alert that has no delegate.
 */
#include "common/NoticeAlert.h"

#include "ui/AlertView.h"

void NoticeAlert::show(const QString& title, const QString& message, const QString& button) {
    (new ui::AlertView(title, message, nullptr, button, {}))->show();
}
