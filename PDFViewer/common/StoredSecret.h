#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The two secrets that guard something: the application passcode and the private-folder
// password. They live only in the credential store; beside each, a plain marker in the
// settings store says that one is set, so "not set" and "cannot be read" are told apart.
class StoredSecret {
  public:
    static const QString mainPasscode;    // "MainPasscode"
    static const QString privatePassword; // "privateAccessPassword"
    static const QString recoveryCode;    // "forgetPassword"

    // A secret is set: its marker, or a plain value an earlier installation left.
    static bool isSet(const QString& key);

    struct Loaded {
        std::optional<QString> secret;
        std::optional<QString> recoveryCode; // only in a build with a recovery key
        QString error;                       // non-empty: the secret cannot be checked now
        // The secret is marked as set, but the store answered and holds no such item.
        bool missing = false;
        bool ok() const { return error.isEmpty(); }
    };
    // Reads the secret and the recovery code. While the secret is marked as set, a
    // store that answers "no item" is an error too (`missing`).
    static void load(const QString& key, QObject* owner, std::function<void(const Loaded&)> done);
    // Writes a new secret and its marker; an empty value removes both. The marker follows
    // the store's answer even when `owner` is gone by then; `done` gets an error text, empty
    // on success, while `owner` lives.
    static void store(const QString& key, const QString& value, QObject* owner,
                      std::function<void(const QString& error)> done);
    // For a secret without a marker: asks the store, and marks it when the store holds one.
    static void refreshMarker(const QString& key, QObject* owner, std::function<void(bool isSet)> done);

    // Makes the password-recovery pair (time stamp in the settings, code in the credential
    // store) once, where the build has a recovery key. Made only when needed, so a user
    // who guards nothing is never asked for a keyring. `done` tells whether a pair exists.
    static void ensureRecoveryPair(QObject* owner, std::function<void(bool ready)> done = {});

    // What the user is told when the store cannot be used.
    static QString unavailableMessage(const QString& key, const QString& reason);
    // What the user is told when the store holds the secret no more, with the way back.
    static QString missingMessage(const QString& key);

  private:
    static QString markerKey(const QString& key);
    static void setMarker(const QString& key, bool set);
};
