/*
 * Compares a password entry with the stored secret and the recovery code through digests. match()
 * only compares. check() also decides which secrets may be tried now, records each right or wrong
 * entry in a WrongEntryDelay per secret, and reports the waits. refusal() turns a refused Verdict
 * into the text shown.
 */
#include "common/SecretCheck.h"

#include "common/WrongEntryDelay.h"

#include <QCryptographicHash>
#include <QtMath>
#include <algorithm>

bool SecretCheck::sameText(const QString& a, const QString& b) {
    // Digests have one length, so the loop below runs the same way for every entry.
    const QByteArray x = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    // Equal digests with unequal lengths are still refused. The length test comes after the loop,
    // so it adds no early exit to it.
    return diff == 0 && a.size() == b.size();
}

SecretCheck::Match SecretCheck::match(const StoredSecret::Loaded& stored, const QString& entry,
                                      bool allowRecoveryCode) {
    // Both comparisons always run.
    const bool secret = stored.secret && !stored.secret->isEmpty() && sameText(entry, *stored.secret);
    const bool code =
        stored.recoveryCode && !stored.recoveryCode->isEmpty() && sameText(entry, *stored.recoveryCode);
    // An entry that equals both the secret and the code counts as the secret.
    if (secret)
        return Match::Secret;
    if (allowRecoveryCode && code)
        return Match::RecoveryCode;
    return Match::None;
}

SecretCheck::Verdict SecretCheck::check(const StoredSecret::Loaded& stored, const QString& key,
                                        const QString& entry, bool allowRecoveryCode, bool secretCounted) {
    const WrongEntryDelay secretDelay(key);
    const WrongEntryDelay codeDelay(StoredSecret::recoveryCode);
    const bool hasSecret = stored.secret && !stored.secret->isEmpty();
    const bool hasCode = allowRecoveryCode && stored.recoveryCode && !stored.recoveryCode->isEmpty();
    // A secret this entry was already counted against, or one still waiting, is not compared, so
    // one entry never counts twice against it.
    const bool trySecret = hasSecret && !secretCounted && secretDelay.secondsToWait() <= 0;
    const bool tryCode = hasCode && codeDelay.secondsToWait() <= 0;
    // Both comparisons run whenever both are tried.
    const bool secretRight = trySecret && sameText(entry, *stored.secret);
    const bool codeRight = tryCode && sameText(entry, *stored.recoveryCode);
    if (secretRight) {
        secretDelay.recordRightEntry();
        return {Match::Secret, 0, 0, trySecret, tryCode};
    }
    if (codeRight) {
        codeDelay.recordRightEntry();
        return {Match::RecoveryCode, 0, 0, trySecret, tryCode};
    }
    // A wrong entry counts against each secret it was compared with, and only those.
    if (trySecret)
        secretDelay.recordWrongEntry();
    if (tryCode)
        codeDelay.recordWrongEntry();
    const double codeWait = hasCode ? codeDelay.secondsToWait() : 0;
    // `wait` reports the secret's delay when a secret exists, otherwise the code's. For example, a
    // wrong secret now waiting 30 s and a code waiting 10 s give wait 30 and codeWait 10.
    if (trySecret || tryCode)
        return {Match::None, hasSecret ? secretDelay.secondsToWait() : codeDelay.secondsToWait(), codeWait,
                trySecret, tryCode};
    // Nothing could be checked: the time until something can.
    double wait = hasSecret && !secretCounted ? secretDelay.secondsToWait() : 0;
    // When both wait, the shorter wait wins: 30 s and 12 s give 12. A secret with no wait
    // (counted, or absent) leaves the code's wait.
    if (hasCode)
        wait = wait > 0 ? std::min(wait, codeWait) : codeWait;
    // Both checked flags stay false and codeWait stays 0, since nothing was compared.
    return {Match::None, wait, 0};
}

QString SecretCheck::refusal(const Verdict& verdict, const QString& wrongMessage) {
    // A wait outranks the wrong-entry text. codeWait is rounded up, so 4.2 s reads as 5 seconds.
    if (verdict.wait > 0)
        return WrongEntryDelay::waitMessage(verdict.wait);
    if (verdict.codeWait <= 0)
        return wrongMessage;
    return wrongMessage + QStringLiteral(" The recovery code can be tried again in %1 seconds.")
                              .arg(int(qCeil(verdict.codeWait)));
}
