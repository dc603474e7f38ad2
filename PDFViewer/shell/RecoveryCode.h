#pragma once
#include <QDateTime>
#include <QString>

// The password-recovery pair: a time stamp the user mails to support, and the
// 4-digit code support answers with. The code is an HMAC of the time stamp under
// the maker's key, so only the maker can compute it.
class RecoveryCode {
  public:
    // "hhmmss" on a 12-hour clock followed by the milliseconds since 1970; ASCII digits only.
    static QString timeStampFor(const QDateTime& localTime, qint64 millisecondsSinceEpoch);
    static QString codeFor(const QString& timeStamp, const QByteArray& key);
    static QString codeFor(const QString& timeStamp);
};
