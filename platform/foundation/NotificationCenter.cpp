/*
 * Keeps each center's observers, in registration order, in a shared State. Observers get move-only
 * tokens that hold only a weak pointer to that State, so a token that outlives its center does
 * nothing on reset. post picks the observers of a name once and looks each one up again just
 * before calling it, which lets handlers add or remove observers while a post is delivered. The
 * default center is built on first use and dropped by resetDefault.
 */
#include "foundation/NotificationCenter.h"

#include <vector>

namespace fnd {

struct ObserverToken::State {
    struct Entry {
        quint64 id;
        QString name;
        std::shared_ptr<NotificationCenter::Handler> handler;
    };
    std::vector<Entry> entries;
    quint64 nextId = 1;

    // Removes the first entry with this id; an unknown id or 0 changes nothing, since ids start at
    // 1.
    void remove(quint64 id) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->id == id) {
                entries.erase(it);
                return;
            }
    }
    bool has(quint64 id) const {
        for (const auto& e : entries)
            if (e.id == id)
                return true;
        return false;
    }
};

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_center(std::move(other.m_center)), m_id(other.m_id) {
    // With its id zeroed, the moved-from token's destructor removes nothing.
    other.m_id = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        m_center = std::move(other.m_center);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void ObserverToken::reset() {
    if (auto c = m_center.lock())
        c->remove(m_id);
    m_center.reset();
    m_id = 0;
}

bool ObserverToken::isActive() const {
    auto c = m_center.lock();
    return c && c->has(m_id);
}

namespace {
std::unique_ptr<NotificationCenter>& defaultSlot() {
    static std::unique_ptr<NotificationCenter> c;
    return c;
}
} // namespace

NotificationCenter::NotificationCenter() : m_state(std::make_shared<ObserverToken::State>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    auto& c = defaultSlot();
    if (!c)
        c = std::make_unique<NotificationCenter>();
    return *c;
}

void NotificationCenter::resetDefault() {
    defaultSlot().reset();
}

ObserverToken NotificationCenter::addObserver(const QString& name, Handler handler) {
    // Ids never repeat within a center, so a stale token can't remove a later observer.
    const quint64 id = m_state->nextId++;
    m_state->entries.push_back({id, name, std::make_shared<Handler>(std::move(handler))});
    return ObserverToken(m_state, id);
}

std::shared_ptr<PostContext> NotificationCenter::post(const QString& name, const QVariant& object,
                                                      const QVariantMap& userInfo,
                                                      std::shared_ptr<PostContext> context) {
    if (!context)
        context = std::make_shared<PostContext>();
    const Notification n{name, object, userInfo, context};
    // Deliver to the observers registered now, skipping any removed meanwhile.
    std::vector<quint64> ids;
    for (const auto& e : m_state->entries)
        if (e.name == name)
            ids.push_back(e.id);
    auto state = m_state; // the center may be reset by an observer
    for (quint64 id : ids) {
        // The handler is copied out before the call, so a handler that removes its own entry
        // doesn't destroy the function that is running.
        std::shared_ptr<Handler> handler;
        for (const auto& e : state->entries)
            if (e.id == id)
                handler = e.handler;
        if (handler)
            (*handler)(n);
    }
    return context;
}

int NotificationCenter::observerCount(const QString& name) const {
    int n = 0;
    for (const auto& e : m_state->entries)
        n += e.name == name ? 1 : 0;
    return n;
}

} // namespace fnd
