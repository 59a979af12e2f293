#pragma once

#include "platform/events/Event.h"

#include <QPointF>

namespace platform {

// A pointer event on the display tree. A touch counts as the mouse. The
// positions are those of the pointer at the time: local ones in the target's
// space, stage ones in root-surface coordinates. Press, release, click and
// move bubble through display parents; rollOver and rollOut are sent to
// each object the pointer enters or leaves and do not bubble.
class MouseEvent : public Event {
public:
    static inline const QString MOUSE_DOWN = QStringLiteral("mouseDown");
    static inline const QString MOUSE_UP = QStringLiteral("mouseUp");
    static inline const QString CLICK = QStringLiteral("click");
    static inline const QString MOUSE_MOVE = QStringLiteral("mouseMove");
    static inline const QString ROLL_OVER = QStringLiteral("rollOver");
    static inline const QString ROLL_OUT = QStringLiteral("rollOut");
    // Bubbles; delta() is the number of lines to scroll, positive upward.
    static inline const QString MOUSE_WHEEL = QStringLiteral("mouseWheel");

    MouseEvent(const QString &type, bool bubbles, QPointF local, QPointF stagePos, bool buttonDown,
               int delta = 0);

    qreal localX() const { return m_local.x(); }
    qreal localY() const { return m_local.y(); }
    qreal stageX() const { return m_stage.x(); }
    qreal stageY() const { return m_stage.y(); }
    bool buttonDown() const { return m_buttonDown; }
    int delta() const { return m_delta; }

private:
    QPointF m_local;
    QPointF m_stage;
    bool m_buttonDown;
    int m_delta;
};

} // namespace platform
