// libsecret's GLib headers use "signals" as a name; keep Qt's macro out of their way.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "foundation/Keychain.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"

#include <QPointer>
#include <algorithm>
#include <deque>

namespace fnd {
namespace {

// Items are told apart by two string attributes, the application home and the key, so the same key
// under two homes names two items.
const SecretSchema* schema() {
    static const SecretSchema s = {"org.pagewick.Credential",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"home", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Takes ownership of err and frees it; a null err, as when a store call fails without setting one,
// reads as "unknown error".
QString takeError(GError* err) {
    QString text = err && err->message ? QString::fromUtf8(err->message) : QStringLiteral("unknown error");
    if (err)
        g_error_free(err);
    return QStringLiteral("The credential store is not available (%1).").arg(text);
}

// Null means the store has no such item; otherwise the secret is copied and then freed with
// libsecret's own free function.
std::optional<QString> takeSecret(gchar* secret) {
    if (!secret)
        return std::nullopt;
    QString value = QString::fromUtf8(secret);
    secret_password_free(secret);
    return value;
}

// A lookup that unlocks nothing answers "no item" for a locked one too: a search that
// leaves items locked tells the two apart.
QString lockedError(GList* items) {
    // An empty list means the item is truly absent and gives an empty error; any item found means
    // the lookup missed it because it is locked.
    if (!items)
        return {};
    g_list_free_full(items, g_object_unref);
    return QStringLiteral("The keyring is locked.");
}

// What one asynchronous call carries through libsecret.
struct ReadCall {
    // home and key are kept so that a lookup that finds nothing can run the follow-up search with
    // the same attributes.
    CredentialBackend::ReadDone done;
    QByteArray home;
    QByteArray key;
};
struct WriteCall {
    CredentialBackend::WriteDone done;
};

class SecretServiceBackend : public CredentialBackend {
  public:
    std::optional<QString> read(const QString& key, QString& error) override {
        GError* err = nullptr;
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8();
        // A plain lookup comes first; only when it answers nothing without an error does the
        // search below decide between absent and locked.
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &err, "home", home.constData(), "key",
                                                    k.constData(), nullptr);
        if (err) {
            error = takeError(err);
            return std::nullopt;
        }
        if (secret)
            return takeSecret(secret);
        // Without an unlock flag the search leaves locked items locked, so finding any of them
        // shows the lookup was blocked rather than empty.
        GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &err, "home",
                                                   home.constData(), "key", k.constData(), nullptr);
        error = err ? takeError(err) : lockedError(items);
        return std::nullopt;
    }

    bool write(const QString& key, const QString& value, QString& error) override {
        GError* err = nullptr;
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8(), v = value.toUtf8();
        const QByteArray label = "Pagewick: " + k;
        const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       v.constData(), nullptr, &err, "home", home.constData(),
                                                       "key", k.constData(), nullptr);
        // The store can answer false without setting err; both cases give the same readable error.
        if (err || !ok) {
            error = takeError(err);
            return false;
        }
        return true;
    }

    bool erase(const QString& key, QString& error) override {
        GError* err = nullptr;
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8();
        // The returned flag, which tells whether anything was removed, is not looked at, so
        // erasing a key that has no item succeeds.
        secret_password_clear_sync(schema(), nullptr, &err, "home", home.constData(), "key", k.constData(),
                                   nullptr);
        if (err) {
            error = takeError(err);
            return false;
        }
        return true;
    }

    void readAsync(const QString& key, ReadDone done) override {
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8();
        secret_password_lookup(
            schema(), nullptr,
            [](GObject*, GAsyncResult* res, gpointer data) {
                // The ReadCall passed as user data is owned again here and freed when the callback
                // returns, unless it is handed on to searchLocked.
                std::unique_ptr<ReadCall> call(static_cast<ReadCall*>(data));
                GError* err = nullptr;
                gchar* secret = secret_password_lookup_finish(res, &err);
                if (err)
                    call->done(std::nullopt, takeError(err));
                else if (secret)
                    call->done(takeSecret(secret), QString());
                else
                    searchLocked(std::move(call));
            },
            new ReadCall{std::move(done), home, k}, "home", home.constData(), "key", k.constData(), nullptr);
    }

    static void searchLocked(std::unique_ptr<ReadCall> call) {
        // The attributes are copied out first because call.release() appears in the same argument
        // list, and the order in which arguments are evaluated is unspecified.
        const QByteArray home = call->home, k = call->key;
        secret_password_search(
            schema(), SECRET_SEARCH_ALL, nullptr,
            [](GObject*, GAsyncResult* res, gpointer data) {
                std::unique_ptr<ReadCall> call(static_cast<ReadCall*>(data));
                GError* err = nullptr;
                GList* items = secret_password_search_finish(res, &err);
                call->done(std::nullopt, err ? takeError(err) : lockedError(items));
            },
            call.release(), "home", home.constData(), "key", k.constData(), nullptr);
    }

    void writeAsync(const QString& key, const QString& value, WriteDone done) override {
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8(), v = value.toUtf8();
        const QByteArray label = "Pagewick: " + k;
        secret_password_store(
            schema(), SECRET_COLLECTION_DEFAULT, label.constData(), v.constData(), nullptr,
            [](GObject*, GAsyncResult* res, gpointer data) {
                std::unique_ptr<WriteCall> call(static_cast<WriteCall*>(data));
                GError* err = nullptr;
                const gboolean ok = secret_password_store_finish(res, &err);
                call->done(err || !ok ? takeError(err) : QString());
            },
            new WriteCall{std::move(done)}, "home", home.constData(), "key", k.constData(), nullptr);
    }

    void eraseAsync(const QString& key, WriteDone done) override {
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8();
        secret_password_clear(
            schema(), nullptr,
            [](GObject*, GAsyncResult* res, gpointer data) {
                std::unique_ptr<WriteCall> call(static_cast<WriteCall*>(data));
                GError* err = nullptr;
                secret_password_clear_finish(res, &err);
                call->done(err ? takeError(err) : QString());
            },
            new WriteCall{std::move(done)}, "home", home.constData(), "key", k.constData(), nullptr);
    }
};

// Empty until the first call of backend(), which fills it with the Secret Service backend;
// setBackend(nullptr) empties it again, so the next call refills it.
std::shared_ptr<CredentialBackend>& backendSlot() {
    static std::shared_ptr<CredentialBackend> b;
    return b;
}

std::shared_ptr<CredentialBackend> backend() {
    auto& b = backendSlot();
    if (!b)
        b = Keychain::secretServiceBackend();
    return b;
}

// Counts asynchronous operations sent and not yet answered; each get, set and remove raises it,
// and their answers lower it.
int& pending() {
    static int n = 0;
    return n;
}

bool& customBackend() {
    static bool custom = false;
    return custom;
}

// Asynchronous calls run one at a time, in the order they were made, so a read made
// after a write sees it.
struct CallQueue {
    std::deque<std::function<void()>> waiting;
    bool running = false;
    quint64 generation = 0; // a new backend starts a new queue
};

CallQueue& callQueue() {
    static CallQueue q;
    return q;
}

void runNextCall() {
    auto& q = callQueue();
    if (q.waiting.empty()) {
        q.running = false;
        return;
    }
    // running is set before the call runs because a backend that answers at once ends the turn
    // inside call(), which then calls runNextCall again.
    q.running = true;
    // The front entry is moved out and popped before it runs, so entries that the call adds to the
    // queue (such as a migrating set) do not disturb it.
    auto call = std::move(q.waiting.front());
    q.waiting.pop_front();
    call();
}

// `start` gets the call that ends its turn.
void inTurn(std::function<void(const std::function<void()>&)> start) {
    auto& q = callQueue();
    // The generation is captured so that a turn ending after setBackend, from a call to the old
    // backend, does not start calls from the new queue.
    const quint64 generation = q.generation;
    q.waiting.push_back([start = std::move(start), generation] {
        start([generation] {
            if (callQueue().generation == generation)
                runNextCall();
        });
    });
    // While another call is running, the new one waits until that call's finisher runs
    // runNextCall.
    if (!q.running)
        runNextCall();
}

// The answer of a read, with the plain value an earlier installation left. `migrate`
// moves that value into the store when the store answered "no item".
Keychain::Result resolveRead(const QString& key, std::optional<QString> value, const QString& error,
                             const std::function<void(const QString&)>& migrate) {
    // Example: the store answers no item and the settings store holds "abc" under the key; migrate
    // gets "abc" and the answer is "abc" with an empty error. If the store was unreachable and a
    // plain value exists, that value is answered with the error cleared and nothing is migrated;
    // with no plain value the store's answer is returned unchanged.
    Keychain::Result r{std::move(value), error};
    if (r.value)
        return r;
    const auto legacy = SettingsStore::standard().object(key);
    if (!legacy)
        return r;
    if (!r.ok())
        Log::error(QStringLiteral("credential store: not reachable, using the earlier plain value"));
    else
        migrate(legacy->toString());
    return {legacy->toString(), QString()};
}

// Runs `fn` unless an owner was given and is gone.
template <typename Fn> auto guarded(QObject* owner, Fn fn) {
    return
        [hasOwner = owner != nullptr, guard = QPointer<QObject>(owner), fn = std::move(fn)](auto&&... args) {
            // The count is lowered before the owner check, so an answer dropped for a dead owner
            // still counts as answered; it never goes below 0 because setBackend may already have
            // reset it.
            pending() = std::max(0, pending() - 1);
            if (hasOwner && !guard)
                return;
            fn(std::forward<decltype(args)>(args)...);
        };
}

} // namespace

// The default answers at once through the blocking read, on the calling thread, before returning.
void CredentialBackend::readAsync(const QString& key, ReadDone done) {
    QString error;
    auto value = read(key, error);
    done(std::move(value), error);
}

void CredentialBackend::writeAsync(const QString& key, const QString& value, WriteDone done) {
    QString error;
    write(key, value, error);
    done(error);
}

void CredentialBackend::eraseAsync(const QString& key, WriteDone done) {
    QString error;
    erase(key, error);
    done(error);
}

std::shared_ptr<CredentialBackend> Keychain::secretServiceBackend() {
    return std::make_shared<SecretServiceBackend>();
}

void Keychain::setBackend(std::shared_ptr<CredentialBackend> b) {
    // Calls held by the old backend are forgotten.
    pending() = 0;
    // Clearing the queue and raising the generation keeps the finishers of calls already sent to
    // the old backend from running anything further.
    auto& q = callQueue();
    q.waiting.clear();
    q.running = false;
    ++q.generation;
    // Only a non-null backend counts as custom; nullptr leaves the slot empty, so backend()
    // recreates the Secret Service backend.
    customBackend() = b != nullptr;
    backendSlot() = std::move(b);
}

bool Keychain::usesSecretService() {
    return !customBackend();
}

int Keychain::pendingCount() {
    return pending();
}

void Keychain::get(const QString& key, QObject* owner, GetDone done) {
    ++pending();
    auto answer = guarded(owner, [key, done = std::move(done)](std::optional<QString> value, QString error) {
        if (!error.isEmpty())
            Log::error(QStringLiteral("credential store: read failed"));
        // A migration is sent as an asynchronous set with no owner and no done; because the answer
        // runs before this turn's finisher, the set is queued behind the calls already waiting.
        const Result r = resolveRead(key, std::move(value), error, [key](const QString& legacy) {
            Keychain::set(key, legacy, nullptr, {});
        });
        done(r);
    });
    // The backend call starts only when this entry's turn comes; answer runs before finished, so
    // its effects come before the next queued call.
    inTurn([key, answer = std::move(answer)](const std::function<void()>& finished) {
        backend()->readAsync(key, [answer, finished](std::optional<QString> value, QString error) {
            answer(std::move(value), std::move(error));
            finished();
        });
    });
}

void Keychain::set(const QString& key, const QString& value, QObject* owner, Done done) {
    ++pending();
    auto answer = guarded(owner, [done = std::move(done)](const QString& error) {
        if (done)
            done(error);
    });
    inTurn([key, value, answer = std::move(answer)](const std::function<void()>& finished) {
        backend()->writeAsync(key, value, [key, answer, finished](QString error) {
            // The plain copy goes as soon as the store holds the value, whoever asked.
            if (error.isEmpty())
                SettingsStore::standard().remove(key);
            else
                Log::error(QStringLiteral("credential store: write failed"));
            // answer is the guarded wrapper and runs even for a dropped owner, so that the pending
            // count is lowered.
            answer(error);
            finished();
        });
    });
}

void Keychain::remove(const QString& key, QObject* owner, Done done) {
    ++pending();
    auto answer = guarded(owner, [done = std::move(done)](const QString& error) {
        if (done)
            done(error);
    });
    inTurn([key, answer = std::move(answer)](const std::function<void()>& finished) {
        backend()->eraseAsync(key, [key, answer, finished](QString error) {
            if (error.isEmpty())
                SettingsStore::standard().remove(key);
            else
                Log::error(QStringLiteral("credential store: remove failed"));
            answer(error);
            finished();
        });
    });
}

Keychain::Result Keychain::get(const QString& key) {
    QString error;
    auto value = backend()->read(key, error);
    if (!error.isEmpty())
        Log::error(QStringLiteral("credential store: read failed"));
    // The blocking migration removes the plain copy only when the write succeeded; a failed write
    // leaves it for a later read to try again.
    return resolveRead(key, std::move(value), error, [key](const QString& legacy) {
        QString e;
        if (backend()->write(key, legacy, e))
            SettingsStore::standard().remove(key);
    });
}

bool Keychain::set(const QString& key, const QString& value, QString* error) {
    QString e;
    // Unlike the asynchronous set, this writes at once and does not pass through the call queue.
    const bool ok = backend()->write(key, value, e);
    if (ok)
        SettingsStore::standard().remove(key);
    else
        Log::error(QStringLiteral("credential store: write failed"));
    if (error)
        *error = e;
    return ok;
}

bool Keychain::remove(const QString& key, QString* error) {
    QString e;
    // A failed erase is not logged here; the reason is only passed back through error.
    const bool ok = backend()->erase(key, e);
    if (ok)
        SettingsStore::standard().remove(key);
    if (error)
        *error = e;
    return ok;
}

} // namespace fnd
