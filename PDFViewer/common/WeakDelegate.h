#pragma once
#include <QObject>
#include <QPointer>

// A non-owning delegate reference. When the delegate is a QObject its end is noticed, so a
// screen never calls a delegate that has gone; other delegates are the opener's to keep alive.
template <class Delegate> class WeakDelegate {
  public:
    WeakDelegate() = default;
    // Implicit, so a delegate is set like a plain pointer.
    WeakDelegate(Delegate* delegate) { *this = delegate; }

    WeakDelegate& operator=(Delegate* delegate) {
        m_delegate = delegate;
        m_guard = dynamic_cast<QObject*>(delegate);
        m_tracked = !m_guard.isNull();
        return *this;
    }

    Delegate* get() const { return m_tracked && m_guard.isNull() ? nullptr : m_delegate; }
    Delegate* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    Delegate* m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_tracked = false;
};
