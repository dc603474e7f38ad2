/*
 * Builds the not-done text from a localized heading and one line per item, optionally after a lead
 * paragraph, and shows it in an alert that has no delegate.
 */
#include "shared/NotDoneReport.h"

#include "common/LocalizedKey.h"
#include "foundation/Localized.h"
#include "ui/AlertView.h"

QString NotDoneReport::message(const QList<NotDoneItem>& items) {
    QString text = key("fileops_notDone_message");
    for (const NotDoneItem& item : items) {
        // An empty reason leaves just the name: the items ("a.pdf", "Denied") and ("b", "") add
        // "\na.pdf: Denied\nb".
        text += QLatin1Char('\n') + item.name;
        if (!item.reason.isEmpty())
            text += QStringLiteral(": ") + item.reason;
    }
    return text;
}

QString NotDoneReport::message(const QString& lead, const QList<NotDoneItem>& items) {
    QString text = lead;
    // With no items the lead stands alone; with an empty lead no blank line comes before the list.
    if (!items.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + message(items);
    return text;
}

QString NotDoneReport::title() {
    return key("fileops_notDone_title");
}

void NotDoneReport::show(const QList<NotDoneItem>& items) {
    show(title(), QString(), items);
}

void NotDoneReport::show(const QString& title, const QString& lead, const QList<NotDoneItem>& items) {
    (new ui::AlertView(title, message(lead, items), nullptr, QStringLiteral("Ok"), {}))->show();
}
