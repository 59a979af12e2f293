#pragma once

#include "platform/events/EventDispatcher.h"

#include <QObject>
#include <QPointer>

#include <type_traits>

namespace platform {

// Holds an object doing asynchronous work for `listener`, which listens to
// its events. Letting go of it (reset, a new child, the holder's end) removes
// the listener's registrations on it, disposes it and deletes it once the
// current event is over: it may be the very object firing the event being
// handled. A child deleted elsewhere is simply gone. T may be incomplete
// where the holder is declared, as long as the holder's destructor is
// defined where T is complete.
template <class T>
class AsyncChild {
public:
    // `listener` may be null when nobody listens to the child.
    explicit AsyncChild(QObject *listener = nullptr) : m_listener(listener) {}
    ~AsyncChild() { reset(); }

    AsyncChild(const AsyncChild &) = delete;
    AsyncChild &operator=(const AsyncChild &) = delete;

    // Lets go of the current child, if any, and holds `child`.
    T *reset(T *child = nullptr)
    {
        static_assert(std::is_base_of_v<EventDispatcher, T>, "async children are event dispatchers");
        if (T *old = m_child.data(); old && old != child) {
            if (m_listener)
                old->removeEventListenersOf(m_listener);
            old->dispose();
            old->deleteLater();
        }
        m_child = child;
        return child;
    }

    T *get() const { return m_child.data(); }
    T *operator->() const { return m_child.data(); }
    explicit operator bool() const { return !m_child.isNull(); }

private:
    QPointer<QObject> m_listener;
    QPointer<T> m_child;
};

} // namespace platform
