#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// The password-recovery pair: a time stamp the user mails to support, and the
// 4-digit code support answers with. The code is an HMAC of the time stamp under
// the maker's key (a build setting), so only the maker can compute it. A build
// without a key has no recovery at all.
class RecoveryCode {
  public:
    static bool isAvailable() { return !key().isEmpty(); }
    // "hhmmss" on a 12-hour clock followed by the milliseconds since 1970; ASCII digits only.
    static QString timeStampFor(const QDateTime& localTime, qint64 millisecondsSinceEpoch);
    static QString codeFor(const QString& timeStamp, const QByteArray& key);
    // The code under the configured key; empty without one.
    static QString codeFor(const QString& timeStamp);

    static QByteArray key();
    // Replaces the build's key (tests); nullopt restores it.
    static void overrideKey(std::optional<QByteArray> key);
};
