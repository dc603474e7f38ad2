#include "common/SecretCheck.h"

#include <QCryptographicHash>

bool SecretCheck::sameText(const QString& a, const QString& b) {
    // Digests have one length, so the loop below runs the same way for every entry.
    const QByteArray x = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0 && a.size() == b.size();
}

SecretCheck::Match SecretCheck::match(const StoredSecret::Loaded& stored, const QString& entry,
                                      bool allowRecoveryCode) {
    // Both comparisons always run.
    const bool secret = stored.secret && !stored.secret->isEmpty() && sameText(entry, *stored.secret);
    const bool code =
        stored.recoveryCode && !stored.recoveryCode->isEmpty() && sameText(entry, *stored.recoveryCode);
    if (secret)
        return Match::Secret;
    if (allowRecoveryCode && code)
        return Match::RecoveryCode;
    return Match::None;
}
