#pragma once
#include <QString>

// A notice: an alert with one button that nothing answers. It deletes itself when dismissed
// and holds no reference to the screen that showed it.
class NoticeAlert {
  public:
    static void show(const QString& title, const QString& message,
                     const QString& button = QStringLiteral("Ok"));
};
