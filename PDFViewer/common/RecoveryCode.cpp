/*
 * Builds the recovery time stamp from the local clock and turns it into a four-digit code with
 * HMAC-SHA256. The key is either the build's own or one that a test has set through overrideKey.
 * The keyless codeFor reads key() on every call, so an override takes effect at once.
 */
#include "common/RecoveryCode.h"

#include "foundation/BuildSettings.h"

#include <QMessageAuthenticationCode>

QString RecoveryCode::timeStampFor(const QDateTime& localTime, qint64 millisecondsSinceEpoch) {
    const QTime t = localTime.time();
    // Hours 0 and 12 both become 12, so 00:05:09 gives "120509" and 13:05:09 gives "010509". A
    // negative millisecond count is written as 0.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QString::asprintf("%02d%02d%02d", hour12, t.minute(), t.second()) +
           QString::number(millisecondsSinceEpoch < 0 ? 0 : millisecondsSinceEpoch);
}

QString RecoveryCode::codeFor(const QString& timeStamp, const QByteArray& key) {
    const QByteArray mac =
        QMessageAuthenticationCode::hash(timeStamp.toLatin1(), key, QCryptographicHash::Sha256);
    // The first four digest bytes, read big-endian, give an unsigned number. Its last four decimal
    // digits, zero-padded, are the code: 123456 gives "3456" and 42 gives "0042".
    const quint32 value = (quint32(quint8(mac[0])) << 24) | (quint32(quint8(mac[1])) << 16) |
                          (quint32(quint8(mac[2])) << 8) | quint32(quint8(mac[3]));
    return QString::asprintf("%04u", value % 10000u);
}

namespace {
std::optional<QByteArray>& keyOverride() {
    static std::optional<QByteArray> k;
    return k;
}
} // namespace

QByteArray RecoveryCode::key() {
    return keyOverride().value_or(QByteArray(fnd::BuildSettings::recoveryKey));
}

void RecoveryCode::overrideKey(std::optional<QByteArray> key) {
    keyOverride() = std::move(key);
}

QString RecoveryCode::codeFor(const QString& timeStamp) {
    return isAvailable() ? codeFor(timeStamp, key()) : QString();
}
