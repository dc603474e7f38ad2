#pragma once
#include "common/StoredSecret.h"

#include <QString>

// The acceptance rule of the password screens: an entry is accepted when it equals
// the stored secret exactly, or the password-recovery code. A missing secret or code
// matches nothing, not even an empty entry. Comparisons take the same time whatever
// the entry holds.
class SecretCheck {
  public:
    enum class Match { None, Secret, RecoveryCode };

    static Match match(const StoredSecret::Loaded& stored, const QString& entry,
                       bool allowRecoveryCode = true);
    static bool accepts(const StoredSecret::Loaded& stored, const QString& entry,
                        bool allowRecoveryCode = true) {
        return match(stored, entry, allowRecoveryCode) != Match::None;
    }
    // Constant-time equality of two texts (their lengths aside).
    static bool sameText(const QString& a, const QString& b);
};
