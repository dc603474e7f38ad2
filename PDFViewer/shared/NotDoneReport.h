#pragma once
#include <QList>
#include <QString>

// What an operation on the library could not do: each item's name with the reason.
struct NotDoneItem {
    QString name;
    QString reason;
};

// The one text that tells the user which items were not done and why.
class NotDoneReport {
  public:
    // "These items could not be changed:" and one line "name: reason" per item.
    static QString message(const QList<NotDoneItem>& items);
    // A first paragraph of its own, then that text (when there are items).
    static QString message(const QString& lead, const QList<NotDoneItem>& items);
    // "Not Done".
    static QString title();
    // Shows that text in an alert titled "Not Done" (a notice: nothing answers it).
    static void show(const QList<NotDoneItem>& items);
    // The same alert with a title and a first paragraph of its own.
    static void show(const QString& title, const QString& lead, const QList<NotDoneItem>& items);
};
