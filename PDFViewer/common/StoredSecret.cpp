#include "common/StoredSecret.h"
#include "common/Names.h"

#include "common/RecoveryCode.h"
#include "foundation/Clock.h"
#include "foundation/Keychain.h"
#include "foundation/SettingsStore.h"

#include <QPointer>

using fnd::Keychain;
using fnd::SettingsStore;

const QString StoredSecret::mainPasscode = Secret::MainPasscode;
const QString StoredSecret::privatePassword = Secret::privateAccessPassword;
const QString StoredSecret::recoveryCode = Secret::forgetPassword;

namespace {
const QString kTimeStamp = Setting::TimeStamp;
// Set once the pair of this version exists.
const QString kPairMade = Setting::GettingStarted_ver3_9;
} // namespace

QString StoredSecret::markerKey(const QString& key) {
    return key + QStringLiteral("IsSet");
}

void StoredSecret::setMarker(const QString& key, bool set) {
    auto& settings = SettingsStore::standard();
    if (set)
        settings.setBool(markerKey(key), true);
    else
        settings.remove(markerKey(key));
    settings.synchronize();
}

bool StoredSecret::isSet(const QString& key) {
    const auto& settings = SettingsStore::standard();
    return settings.boolForKey(markerKey(key)) || !settings.stringForKey(key).isEmpty();
}

QString StoredSecret::unavailableMessage(const QString& key, const QString& reason) {
    const QString what =
        key == mainPasscode ? QStringLiteral("The passcode") : QStringLiteral("The password");
    return what + QStringLiteral(" cannot be checked now. ") + reason +
           QStringLiteral(" Unlock your keyring, then try again.");
}

QString StoredSecret::missingMessage(const QString& key) {
    const bool passcode = key == mainPasscode;
    QString wayBack = QStringLiteral(" “Passcode lock” in the README tells how to reset it.");
    if (RecoveryCode::isAvailable())
        wayBack = passcode ? QStringLiteral(" Enter the recovery code instead.")
                           : QStringLiteral(" The recovery code opens the private folder from the library "
                                            "and becomes its password.");
    return (passcode ? QStringLiteral("The passcode") : QStringLiteral("The password")) +
           QStringLiteral(" is not in the keyring any more.") + wayBack;
}

void StoredSecret::load(const QString& key, QObject* owner, std::function<void(const Loaded&)> done) {
    const bool marked = isSet(key);
    Keychain::get(key, owner, [key, marked, owner, done = std::move(done)](const Keychain::Result& r) {
        Loaded loaded;
        if (!r.ok()) {
            loaded.error = unavailableMessage(key, r.error);
            done(loaded);
            return;
        }
        const bool found = r.value && !r.value->isEmpty();
        if (found)
            loaded.secret = r.value;
        // The store answered and holds nothing (it tells a locked item apart).
        if (marked && !found) {
            loaded.missing = true;
            loaded.error = missingMessage(key);
        }
        // A value from before the markers (or a plain one just moved in) gets its marker now.
        if (found && !SettingsStore::standard().boolForKey(markerKey(key)))
            setMarker(key, true);
        if (!RecoveryCode::isAvailable()) {
            done(loaded);
            return;
        }
        // The recovery code is a convenience: a failure to read it leaves only the secret. A
        // store that lost it (a reset keyring) still has the time stamp it is made from.
        Keychain::get(recoveryCode, owner, [loaded, done](const Keychain::Result& code) mutable {
            const QString stamp = SettingsStore::standard().stringForKey(kTimeStamp);
            if (code.ok() && code.value && !code.value->isEmpty())
                loaded.recoveryCode = code.value;
            else if (code.ok() && !stamp.isEmpty())
                loaded.recoveryCode = RecoveryCode::codeFor(stamp);
            done(loaded);
        });
    });
}

void StoredSecret::ensureRecoveryPair(QObject* owner, std::function<void(bool ready)> done) {
    const auto& settings = SettingsStore::standard();
    if (!RecoveryCode::isAvailable() || (settings.boolForKey(kPairMade) && settings.contains(kTimeStamp))) {
        if (done)
            done(RecoveryCode::isAvailable());
        return;
    }
    const QString stamp = RecoveryCode::timeStampFor(fnd::Clock::now(), fnd::Clock::msecsSinceEpoch());
    Keychain::set(recoveryCode, RecoveryCode::codeFor(stamp), owner, [stamp, done](const QString& error) {
        if (error.isEmpty()) {
            auto& s = SettingsStore::standard();
            s.setString(kTimeStamp, stamp);
            s.setBool(kPairMade, true);
            s.synchronize();
        }
        if (done)
            done(error.isEmpty());
    });
}

void StoredSecret::store(const QString& key, const QString& value, QObject* owner,
                         std::function<void(const QString& error)> done) {
    auto finish = [key, set = !value.isEmpty(), hasOwner = owner != nullptr, guard = QPointer<QObject>(owner),
                   done = std::move(done)](const QString& error) {
        // The marker follows the store: it is never cleared while the secret may still be there,
        // and never left behind when the screen that asked has closed meanwhile.
        if (error.isEmpty())
            setMarker(key, set);
        // The first secret brings the recovery pair with it.
        if (error.isEmpty() && set)
            ensureRecoveryPair(nullptr);
        if (done && (!hasOwner || guard))
            done(error);
    };
    if (value.isEmpty())
        Keychain::remove(key, nullptr, std::move(finish));
    else
        Keychain::set(key, value, nullptr, std::move(finish));
}

void StoredSecret::refreshMarker(const QString& key, QObject* owner, std::function<void(bool isSet)> done) {
    if (isSet(key)) {
        done(true);
        return;
    }
    Keychain::get(key, owner, [key, done = std::move(done)](const Keychain::Result& r) {
        const bool found = r.ok() && r.value && !r.value->isEmpty();
        if (found)
            setMarker(key, true);
        done(found);
    });
}
