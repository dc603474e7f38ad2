#pragma once
#include "foundation/Keychain.h"

#include <QHash>
#include <QList>
#include <functional>

// An in-memory credential store; `unavailable` makes every call fail as a missing
// service would. With `holdAnswers` the asynchronous calls wait until answerHeld(),
// as a store that shows a prompt would; they never answer when it is not called.
class MemoryCredentialBackend : public fnd::CredentialBackend {
  public:
    QHash<QString, QString> items;
    bool unavailable = false;
    bool holdAnswers = false;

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

    void readAsync(const QString& key, ReadDone done) override {
        later([this, key, done = std::move(done)] { CredentialBackend::readAsync(key, done); });
    }
    void writeAsync(const QString& key, const QString& value, WriteDone done) override {
        later(
            [this, key, value, done = std::move(done)] { CredentialBackend::writeAsync(key, value, done); });
    }
    void eraseAsync(const QString& key, WriteDone done) override {
        later([this, key, done = std::move(done)] { CredentialBackend::eraseAsync(key, done); });
    }

    int heldCount() const { return int(m_held.size()); }
    // Answers what was held, in order (calls made meanwhile are answered too).
    void answerHeld() {
        holdAnswers = false;
        while (!m_held.isEmpty())
            m_held.takeFirst()();
    }

  private:
    void later(std::function<void()> fn) {
        if (holdAnswers)
            m_held << std::move(fn);
        else
            fn();
    }
    QList<std::function<void()>> m_held;
};
