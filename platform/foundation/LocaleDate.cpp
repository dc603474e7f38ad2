/*
 * Formats a date in a locale's medium style through ICU, keeping one formatter for the locale
 * asked for most recently. It falls back to Qt's short locale format when ICU cannot open a
 * formatter or cannot format the date.
 */
#include "foundation/LocaleDate.h"

#include <QLocale>
#include <QTimeZone>

#include <memory>
#include <unicode/udat.h>

namespace fnd {

namespace {
struct FormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};
using DateFormat = std::unique_ptr<UDateFormat, FormatCloser>;

// One formatter per locale, made on first use (GUI thread only).
UDateFormat* formatterFor(const QString& localeName) {
    static QString cachedName;
    static DateFormat cached;
    if (cached && cachedName == localeName)
        return cached.get();
    // An empty name or the C locale maps to ICU's en_US_POSIX, which writes dates the American
    // way.
    const QByteArray icuName = localeName.isEmpty() || localeName == QLatin1String("C")
                                   ? QByteArray("en_US_POSIX")
                                   : localeName.toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    // No time style, the medium date style and the UTC zone; on failure nullptr is returned and
    // the formatter cached earlier is kept.
    DateFormat format(
        udat_open(UDAT_NONE, UDAT_MEDIUM, icuName.constData(), u"UTC", -1, nullptr, 0, &status));
    if (U_FAILURE(status))
        return nullptr;
    cached = std::move(format);
    cachedName = localeName;
    return cached.get();
}
} // namespace

QString LocaleDate::medium(const QDate& date) {
    return medium(date, QLocale().name());
}

QString LocaleDate::medium(const QDate& date, const QString& localeName) {
    if (!date.isValid())
        return {};
    UDateFormat* format = formatterFor(localeName);
    if (!format)
        return QLocale(localeName).toString(date, QLocale::ShortFormat);
    // Noon in UTC, formatted in UTC: the calendar day never moves.
    const UDate when = UDate(QDateTime(date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // The buffer holds 128 UTF-16 units; a failure, such as a result longer than that, falls back
    // to Qt.
    const int32_t length = udat_format(format, when, buffer, 128, nullptr, &status);
    if (U_FAILURE(status))
        return QLocale(localeName).toString(date, QLocale::ShortFormat);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

} // namespace fnd
