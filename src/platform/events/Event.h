#pragma once

#include <QString>

namespace platform {

class EventDispatcher;

// An event with a string type. Bubbling events travel from the target up
// through its display parents; cancelable ones can have their default
// handling prevented.
class Event {
public:
    explicit Event(QString type, bool bubbles = false, bool cancelable = false);
    virtual ~Event();

    const QString &type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

    void preventDefault();
    bool isDefaultPrevented() const { return m_defaultPrevented; }
    void stopPropagation();
    void stopImmediatePropagation();
    bool isPropagationStopped() const { return m_propagationStopped; }
    bool isImmediatePropagationStopped() const { return m_immediateStopped; }

    EventDispatcher *target() const { return m_target; }
    EventDispatcher *currentTarget() const { return m_currentTarget; }

private:
    friend class EventDispatcher;
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;
    bool m_defaultPrevented = false;
    bool m_propagationStopped = false;
    bool m_immediateStopped = false;
    EventDispatcher *m_target = nullptr;
    EventDispatcher *m_currentTarget = nullptr;
};

} // namespace platform
