#pragma once

#include "platform/events/Event.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

// Dispatches string-typed events to listeners. Listeners run by priority
// (higher first), then in order of registration; a (type, listener) pair is
// registered once. Every listener has an owner QObject: when the owner is
// destroyed its listeners go away, so no callback reaches a destroyed object.
// Listeners added or removed during a dispatch take effect for later
// dispatches; a removed listener is not called again. A member-function
// listener given an event of another class than it takes is not called, and
// the mismatch is logged as the programming error it is.
class EventDispatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Event &)>;

    explicit EventDispatcher(QObject *parent = nullptr);
    ~EventDispatcher() override;

    // Member-function listener; its identity is (type, owner, method).
    template <class T, class E>
    void addEventListener(const QString &type, T *owner, void (T::*method)(E &), int priority = 0)
    {
        addEventListener(type, Listener::of(owner, method), priority);
    }

    template <class T, class E>
    void removeEventListener(const QString &type, T *owner, void (T::*method)(E &))
    {
        remove(type, owner, methodKey(method));
    }

    // A member-function listener as a value, for code that adds and removes
    // listeners on behalf of others. A null listener is no listener.
    class Listener {
    public:
        Listener() = default;
        template <class T, class E>
        static Listener of(T *owner, void (T::*method)(E &))
        {
            static_assert(std::is_base_of_v<Event, E>, "listeners take an Event");
            static_assert(std::is_base_of_v<QObject, T>, "listener owners are QObjects");
            Listener l;
            l.m_owner = owner;
            l.m_key = methodKey(method);
            l.m_handler = [owner, method](Event &e) {
                if (auto *typed = dynamic_cast<E *>(&e))
                    (owner->*method)(*typed);
                else
                    reportMismatch(e, typeid(E));
            };
            return l;
        }
        bool isNull() const { return !m_owner || !m_handler; }

    private:
        friend class EventDispatcher;
        QPointer<QObject> m_owner;
        QByteArray m_key;
        Handler m_handler;
    };

    // Ignored for a null listener; same identity as the member-function form.
    void addEventListener(const QString &type, const Listener &listener, int priority = 0);
    void removeEventListener(const QString &type, const Listener &listener);
    bool hasEventListener(const QString &type, const Listener &listener) const;

    // Functor listener; the returned handle removes it.
    quint64 addEventListener(const QString &type, QObject *owner, Handler handler, int priority = 0);
    void removeEventListener(quint64 handle);

    // Removes every listener that `owner` registered here.
    void removeEventListenersOf(QObject *owner);
    void removeAllEventListeners();

    bool hasEventListener(const QString &type) const;

    // Dispatches to this object and, for bubbling events, to its bubble
    // parents. Returns false when the default handling was prevented.
    bool dispatchEvent(Event &event);

protected:
    // The next object on a bubbling event's way up; none by default.
    virtual EventDispatcher *bubbleParent() const { return nullptr; }
    // Called after listeners were added or removed (an owner's end
    // included), for sources that work only while someone listens.
    virtual void listenersChanged() {}

private:
    struct Registration {
        quint64 id;
        QString type;
        QPointer<QObject> owner;
        QByteArray key;
        int priority;
        Handler handler;
        bool removed = false;
    };

    template <class M>
    static QByteArray methodKey(M method)
    {
        QByteArray key(sizeof(M), Qt::Uninitialized);
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    static void reportMismatch(const Event &event, const std::type_info &expected);
    quint64 add(const QString &type, QObject *owner, const QByteArray &key, Handler handler, int priority);
    void remove(const QString &type, QObject *owner, const QByteArray &key);
    void watchOwner(QObject *owner);
    // Marks a registration removed, so a running dispatch skips it.
    static void retire(Registration &r);
    void callListeners(Event &event);

    std::vector<std::shared_ptr<Registration>> m_listeners; // sorted by priority, then registration
    QHash<QObject *, QMetaObject::Connection> m_ownerWatches;
    quint64 m_nextId = 1;
};

} // namespace platform
