#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace fnd {

// Where credentials are kept. The default backend is the desktop's Secret Service.
class CredentialBackend {
  public:
    // value nullopt with an empty error: no such item.
    using ReadDone = std::function<void(std::optional<QString> value, QString error)>;
    using WriteDone = std::function<void(QString error)>;

    virtual ~CredentialBackend() = default;

    // Blocking forms.
    virtual std::optional<QString> read(const QString& key, QString& error) = 0;
    virtual bool write(const QString& key, const QString& value, QString& error) = 0;
    virtual bool erase(const QString& key, QString& error) = 0;

    // Asynchronous forms: `done` runs later on the calling thread's loop (or at once).
    // The defaults answer at once through the blocking forms.
    virtual void readAsync(const QString& key, ReadDone done);
    virtual void writeAsync(const QString& key, const QString& value, WriteDone done);
    virtual void eraseAsync(const QString& key, WriteDone done);
};

// The credential store. Items are kept per application home. A read that finds
// no item falls back to a value an earlier installation left in the settings
// store under the same key, moves it here and removes the plain copy; when the
// store cannot be reached, that plain value is still answered (and moved later).
class Keychain {
  public:
    struct Result {
        std::optional<QString> value;
        QString error; // non-empty when the store could not be reached
        bool ok() const { return error.isEmpty(); }
    };
    using GetDone = std::function<void(const Result&)>;
    using Done = std::function<void(const QString& error)>;

    // The application's forms: never wait on the store. `done` runs only while
    // `owner` lives (a null owner: always).
    static void get(const QString& key, QObject* owner, GetDone done);
    static void set(const QString& key, const QString& value, QObject* owner, Done done = {});
    static void remove(const QString& key, QObject* owner, Done done = {});
    // Operations sent and not answered yet.
    static int pendingCount();

    // Blocking forms, for tests and tools; they wait on the store.
    static Result get(const QString& key);
    static QString stringForKey(const QString& key) { return get(key).value.value_or(QString()); }
    static bool set(const QString& key, const QString& value, QString* error = nullptr);
    static bool remove(const QString& key, QString* error = nullptr);

    // Replaces the backend (tests); nullptr restores the Secret Service.
    static void setBackend(std::shared_ptr<CredentialBackend> backend);
    static std::shared_ptr<CredentialBackend> secretServiceBackend();
    static bool usesSecretService();
};

} // namespace fnd
