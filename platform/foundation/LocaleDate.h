#pragma once
#include <QDate>
#include <QString>

namespace fnd {

// Dates written the way the user's locale writes them.
class LocaleDate {
  public:
    // The locale's medium date style, without time ("Dec 14, 2026" in American English,
    // "14.12.2026" in German). The C locale writes it the American way.
    static QString medium(const QDate& date);
    static QString medium(const QDate& date, const QString& localeName);
};

} // namespace fnd
