// libsecret's GLib headers use "signals" as a name; keep Qt's macro out of their way.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "foundation/Keychain.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SettingsStore.h"

namespace fnd {
namespace {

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

QString takeError(GError* err) {
    QString text = err && err->message ? QString::fromUtf8(err->message) : QStringLiteral("unknown error");
    if (err)
        g_error_free(err);
    return QStringLiteral("The credential store is not available (%1).").arg(text);
}

class SecretServiceBackend : public CredentialBackend {
  public:
    std::optional<QString> read(const QString& key, QString& error) override {
        GError* err = nullptr;
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8();
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &err, "home", home.constData(), "key",
                                                    k.constData(), nullptr);
        if (err) {
            error = takeError(err);
            return std::nullopt;
        }
        if (!secret)
            return std::nullopt;
        QString value = QString::fromUtf8(secret);
        secret_password_free(secret);
        return value;
    }

    bool write(const QString& key, const QString& value, QString& error) override {
        GError* err = nullptr;
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8(), v = value.toUtf8();
        const QByteArray label = "Pagewick: " + k;
        const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       v.constData(), nullptr, &err, "home", home.constData(),
                                                       "key", k.constData(), nullptr);
        if (err || !ok) {
            error = takeError(err);
            return false;
        }
        return true;
    }

    bool erase(const QString& key, QString& error) override {
        GError* err = nullptr;
        const QByteArray home = Paths::home().toUtf8(), k = key.toUtf8();
        secret_password_clear_sync(schema(), nullptr, &err, "home", home.constData(), "key", k.constData(),
                                   nullptr);
        if (err) {
            error = takeError(err);
            return false;
        }
        return true;
    }
};

std::shared_ptr<CredentialBackend>& backendSlot() {
    static std::shared_ptr<CredentialBackend> b;
    return b;
}

CredentialBackend& backend() {
    auto& b = backendSlot();
    if (!b)
        b = Keychain::secretServiceBackend();
    return *b;
}

} // namespace

std::shared_ptr<CredentialBackend> Keychain::secretServiceBackend() {
    return std::make_shared<SecretServiceBackend>();
}

void Keychain::setBackend(std::shared_ptr<CredentialBackend> b) {
    backendSlot() = std::move(b);
}

Keychain::Result Keychain::get(const QString& key) {
    Result r;
    r.value = backend().read(key, r.error);
    if (!r.ok()) {
        Log::error(QStringLiteral("credential store: read failed"));
        return r;
    }
    if (r.value)
        return r;
    // A value left in the plain settings store by an earlier installation.
    auto& settings = SettingsStore::standard();
    const auto legacy = settings.object(key);
    if (!legacy)
        return r;
    const QString value = legacy->toString();
    QString error;
    if (backend().write(key, value, error))
        settings.remove(key);
    r.value = value;
    return r;
}

bool Keychain::set(const QString& key, const QString& value, QString* error) {
    QString e;
    const bool ok = backend().write(key, value, e);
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
    const bool ok = backend().erase(key, e);
    if (ok)
        SettingsStore::standard().remove(key);
    if (error)
        *error = e;
    return ok;
}

} // namespace fnd
