#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace fnd {

// Where credentials are kept. The default backend is the desktop's Secret Service.
class CredentialBackend {
  public:
    virtual ~CredentialBackend() = default;
    // nullopt value with an empty error: no such item.
    virtual std::optional<QString> read(const QString& key, QString& error) = 0;
    virtual bool write(const QString& key, const QString& value, QString& error) = 0;
    virtual bool erase(const QString& key, QString& error) = 0;
};

// The credential store. Items are kept per application home. A read that finds
// no item falls back to a value an earlier installation left in the settings
// store under the same key, moves it here and removes the plain copy.
class Keychain {
  public:
    struct Result {
        std::optional<QString> value;
        QString error; // non-empty when the store could not be reached
        bool ok() const { return error.isEmpty(); }
    };

    static Result get(const QString& key);
    // Convenience: the value, or an empty string when absent or unreachable.
    static QString stringForKey(const QString& key) { return get(key).value.value_or(QString()); }
    static bool set(const QString& key, const QString& value, QString* error = nullptr);
    static bool remove(const QString& key, QString* error = nullptr);

    // Replaces the backend (tests); nullptr restores the Secret Service.
    static void setBackend(std::shared_ptr<CredentialBackend> backend);
    static std::shared_ptr<CredentialBackend> secretServiceBackend();
};

} // namespace fnd
