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

    // A try of an entry at the secret `key` (StoredSecret's keys) and, where allowed, the
    // recovery code. Every check counts: a wrong try counts against each secret it was checked
    // with, a right one clears only the count of the secret it matched, and a secret that must
    // wait is not checked. `secretCounted`: this entry was already counted against the secret.
    struct Verdict {
        Match match = Match::None;
        // Nothing matched and the secret (or, without one, the recovery code) waits this long.
        double wait = 0;
        // The recovery code (where it was allowed) waits this long now.
        double codeWait = 0;
        // What the entry was compared with (and counted against when wrong).
        bool secretChecked = false;
        bool codeChecked = false;
    };
    static Verdict check(const StoredSecret::Loaded& stored, const QString& key, const QString& entry,
                         bool allowRecoveryCode = true, bool secretCounted = false);
    // What a refused entry is told: the wait, or `wrongMessage` and when the code may be tried.
    static QString refusal(const Verdict& verdict, const QString& wrongMessage);

    // Constant-time equality of two texts (their lengths aside).
    static bool sameText(const QString& a, const QString& b);
};
