#pragma once
#include "foundation/Keychain.h"

#include <QHash>

// An in-memory credential store; `unavailable` makes every call fail as a missing service would.
class MemoryCredentialBackend : public fnd::CredentialBackend {
  public:
    QHash<QString, QString> items;
    bool unavailable = false;

    std::optional<QString> read(const QString& key, QString& error) override {
        if (unavailable) {
            error = QStringLiteral("The credential store is not available.");
            return std::nullopt;
        }
        const auto it = items.constFind(key);
        return it == items.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool write(const QString& key, const QString& value, QString& error) override {
        if (unavailable) {
            error = QStringLiteral("The credential store is not available.");
            return false;
        }
        items.insert(key, value);
        return true;
    }
    bool erase(const QString& key, QString& error) override {
        if (unavailable) {
            error = QStringLiteral("The credential store is not available.");
            return false;
        }
        items.remove(key);
        return true;
    }
};
