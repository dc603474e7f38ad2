#pragma once
#include <QString>

namespace fnd {

// Short lines to stderr. Never pass a password, passcode, token or recovery code.
class Log {
  public:
    static void write(const QString& line);
    static void error(const QString& line);
    // Text from outside (a peer's name, a path it sent) made safe for one log line:
    // control and format characters and backslashes become escapes.
    static QString escaped(const QString& text);
    // Tests capture what would be written.
    static void setCapture(QStringList* sink);
};

} // namespace fnd
