/*
 * Accepts an entry equal to the keychain value under secretKey, or, when allowed, the recovery
 * code; an absent or empty stored value never matches.
 */
#include "settings/SecretCheck.h"
#include "common/Names.h"

#include "foundation/Keychain.h"

bool SecretCheck::accepts(const QString& secretKey, const QString& entry, bool allowRecoveryCode) {
    const auto stored = fnd::Keychain::get(secretKey).value;
    if (stored && !stored->isEmpty() && entry == *stored)
        return true;
    if (!allowRecoveryCode)
        return false;
    const auto code = fnd::Keychain::get(Secret::forgetPassword).value;
    return code && !code->isEmpty() && entry == *code;
}
