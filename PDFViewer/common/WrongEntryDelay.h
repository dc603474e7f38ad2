#pragma once
#include <QString>

// Limits guessing at one secret: after its free tries each wrong entry in a row makes the
// next try wait twice as long as the last. The passcode, the private-folder password and
// the recovery code each keep their own count in the settings store, so a restart resets
// nothing and a right entry of one never clears another's.
class WrongEntryDelay {
  public:
    // `secretKey`: the credential key of the secret (StoredSecret's keys).
    explicit WrongEntryDelay(const QString& secretKey);

    int freeTries() const { return m_freeTries; }
    // Seconds until the next try is allowed; 0 when it is allowed now.
    double secondsToWait() const;
    void recordWrongEntry() const;
    void recordRightEntry() const;
    // "Too many wrong tries. Try again in N seconds."
    static QString waitMessage(double seconds);

  private:
    QString m_key;
    int m_freeTries = 5;
    double m_firstDelay = 30;
};
