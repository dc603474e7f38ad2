#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace fnd {

// Shared by every observer of one post: lets a request that several screens
// observe be carried out once, and carries answers back to the poster.
class PostContext {
  public:
    // True for the first caller only.
    bool claim() {
        if (m_claimed)
            return false;
        m_claimed = true;
        return true;
    }
    bool isClaimed() const { return m_claimed; }
    QVariantMap values;

  private:
    bool m_claimed = false;
};

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
    std::shared_ptr<PostContext> context;
};

class NotificationCenter;

// Ends the registration when destroyed.
class ObserverToken {
  public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset();
    bool isActive() const;

  private:
    friend class NotificationCenter;
    struct State;
    ObserverToken(std::weak_ptr<State> center, quint64 id) : m_center(std::move(center)), m_id(id) {}
    std::weak_ptr<State> m_center;
    quint64 m_id = 0;
};

// Named, synchronous notifications delivered in registration order. Observers
// may be added or removed while a post is being delivered.
class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    static NotificationCenter& defaultCenter();
    static void resetDefault();

    [[nodiscard]] ObserverToken addObserver(const QString& name, Handler handler);
    // Delivers to every observer of `name`; returns the context shared by them.
    std::shared_ptr<PostContext> post(const QString& name, const QVariant& object = {},
                                      const QVariantMap& userInfo = {},
                                      std::shared_ptr<PostContext> context = nullptr);
    int observerCount(const QString& name) const;

  private:
    std::shared_ptr<ObserverToken::State> m_state;
};

} // namespace fnd
