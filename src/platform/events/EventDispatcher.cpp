/*
 * Holds an ordered list of registrations and calls the matching ones for an event, climbing from
 * object to object through bubbleParent(). The addEventListener() forms end in add(), which also
 * watches the owner's destruction. Removal marks a registration through retire() and takes it off
 * the list. The mark matters because callListeners() runs over a snapshot of shared pointers,
 * which may still hold registrations removed meanwhile. Adding and removing end with
 * listenersChanged(), after the list has its new state.
 */
#include "platform/events/EventDispatcher.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace platform {

namespace {
QString className(const std::type_info &type)
{
    // The demangler allocates its result with malloc, hence free() and not delete. When it fails,
    // the raw type name is used, and freeing null does nothing.
    int status = 0;
    char *readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && readable ? readable : type.name());
    std::free(readable);
    return name;
}
} // namespace

void EventDispatcher::reportMismatch(const Event &event, const std::type_info &expected)
{
    // typeid on the reference gives the event's dynamic class, so the log names what was really
    // dispatched.
    Log::line(QStringLiteral("PROGRAMMING ERROR: a listener of \"%1\" takes %2 but was given %3; it is not called")
                  .arg(event.type(), className(expected), className(typeid(event))));
}

EventDispatcher::EventDispatcher(QObject *parent) : QObject(parent) {}

EventDispatcher::~EventDispatcher()
{
    removeAllEventListeners();
}

quint64 EventDispatcher::add(const QString &type, QObject *owner, const QByteArray &key, Handler handler,
                             int priority)
{
    // Handles start at 1, so 0 tells the caller that nothing was registered.
    if (!owner || !handler)
        return 0;
    // A duplicate keeps its first handler, priority and place. Functor listeners come with an
    // empty key and skip this search, so adding one twice makes two registrations.
    if (!key.isEmpty()) {
        for (const auto &r : m_listeners) {
            if (!r->removed && r->type == type && r->owner == owner && r->key == key)
                return r->id;
        }
    }
    auto reg = std::make_shared<Registration>(
        Registration{m_nextId++, type, owner, key, priority, std::move(handler)});
    // Insert after every registration of the same or a higher priority.
    auto pos = std::find_if(m_listeners.begin(), m_listeners.end(),
                            [priority](const auto &r) { return r->priority < priority; });
    // With priorities 5, 0, 0 in the list, a new 3 goes to index 1 and a new 0 to the end.
    m_listeners.insert(pos, reg);
    watchOwner(owner);
    const quint64 id = reg->id;
    listenersChanged();
    return id;
}

quint64 EventDispatcher::addEventListener(const QString &type, QObject *owner, Handler handler, int priority)
{
    return add(type, owner, {}, std::move(handler), priority);
}

void EventDispatcher::addEventListener(const QString &type, const Listener &listener, int priority)
{
    if (!listener.isNull())
        add(type, listener.m_owner, listener.m_key, listener.m_handler, priority);
}

void EventDispatcher::removeEventListener(const QString &type, const Listener &listener)
{
    if (!listener.isNull())
        remove(type, listener.m_owner, listener.m_key);
}

bool EventDispatcher::hasEventListener(const QString &type, const Listener &listener) const
{
    return !listener.isNull() && std::any_of(m_listeners.begin(), m_listeners.end(), [&](const auto &r) {
        return !r->removed && r->type == type && r->owner == listener.m_owner && r->key == listener.m_key;
    });
}

void EventDispatcher::watchOwner(QObject *owner)
{
    // One watch per owner is enough, however many listeners it has. A dispatcher owning its own
    // listeners needs none, as its destructor clears the list.
    if (owner == this || m_ownerWatches.contains(owner))
        return;
    m_ownerWatches.insert(owner, connect(owner, &QObject::destroyed, this,
                                         [this, owner] { removeEventListenersOf(owner); }));
}

void EventDispatcher::retire(Registration &r)
{
    r.removed = true;
    // Frees what the handler captured. A handler running right now is unaffected, because
    // callListeners() calls a copy.
    r.handler = nullptr;
}

void EventDispatcher::remove(const QString &type, QObject *owner, const QByteArray &key)
{
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const auto &r) {
        return r->type == type && r->owner == owner && r->key == key;
    });
    // At most one registration can match, since add() turns down duplicates. The watch on the
    // owner stays, and a later add() for it uses it again.
    if (it != m_listeners.end()) {
        retire(**it);
        m_listeners.erase(it);
        listenersChanged();
    }
}

void EventDispatcher::removeEventListener(quint64 handle)
{
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                           [handle](const auto &r) { return r->id == handle; });
    if (it != m_listeners.end()) {
        retire(**it);
        m_listeners.erase(it);
        listenersChanged();
    }
}

void EventDispatcher::removeEventListenersOf(QObject *owner)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        // A destroyed owner has already cleared its QPointer, so the
        // registrations of every destroyed owner go as well.
        if ((*it)->owner == owner || (*it)->owner.isNull()) {
            retire(**it);
            it = m_listeners.erase(it);
        } else {
            ++it;
        }
    }
    // Taking the entry out lets a later object at the same address be watched afresh. For an owner
    // without a watch, take() gives an invalid connection, which tests false.
    if (auto c = m_ownerWatches.take(owner))
        disconnect(c);
    // Also reached when nothing was removed, so an override must cope with a call that brings no
    // change.
    listenersChanged();
}

void EventDispatcher::removeAllEventListeners()
{
    for (auto &r : m_listeners)
        retire(*r);
    m_listeners.clear();
    for (const auto &c : std::as_const(m_ownerWatches))
        disconnect(c);
    m_ownerWatches.clear();
    listenersChanged();
}

bool EventDispatcher::hasEventListener(const QString &type) const
{
    // An owner being destroyed clears its QPointer before its registrations are removed, so they
    // are not counted in between.
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [&](const auto &r) { return r->type == type && !r->owner.isNull(); });
}

void EventDispatcher::callListeners(Event &event)
{
    // Listeners may add or remove registrations while they run, which would invalidate iterators
    // into m_listeners. If one deletes this dispatcher, the destructor has retired the remaining
    // entries, so the loop skips them using only the local snapshot.
    std::vector<std::shared_ptr<Registration>> snapshot;
    for (const auto &r : m_listeners) {
        if (r->type == event.type())
            snapshot.push_back(r);
    }
    for (const auto &r : snapshot) {
        if (r->removed || r->owner.isNull())
            continue;
        Handler handler = r->handler; // the listener may remove itself while it runs
        handler(event);
        // Ends the round on this object only; whether the event climbs further is decided in
        // dispatchEvent() by m_propagationStopped.
        if (event.m_immediateStopped)
            break;
    }
}

bool EventDispatcher::dispatchEvent(Event &event)
{
    // A target already set is kept, so dispatching the same event again does not change it.
    if (!event.m_target)
        event.m_target = this;
    // A listener may delete the object being visited. The pointer then turns null, and the climb
    // ends before bubbleParent() is called on it.
    QPointer<EventDispatcher> node(this);
    while (node) {
        event.m_currentTarget = node;
        node->callListeners(event);
        if (event.m_propagationStopped || !event.m_bubbles || !node)
            break;
        node = node->bubbleParent();
    }
    event.m_currentTarget = nullptr;
    return !event.m_defaultPrevented;
}

} // namespace platform

#include "moc_EventDispatcher.cpp"
