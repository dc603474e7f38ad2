#pragma once
#include <QString>

// The acceptance rule of the password screens: an entry is accepted when it equals
// the stored secret exactly, or the password-recovery code. A missing secret or code
// matches nothing, not even an empty entry.
class SecretCheck {
  public:
    static bool accepts(const QString& secretKey, const QString& entry, bool allowRecoveryCode = true);
};
