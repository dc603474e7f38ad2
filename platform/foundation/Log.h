#pragma once
#include <QString>

namespace fnd {

// Short lines to stderr. Never pass a password, passcode, token or recovery code.
class Log {
  public:
    static void write(const QString& line);
    static void error(const QString& line);
    // Tests capture what would be written.
    static void setCapture(QStringList* sink);
};

} // namespace fnd
