#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayContainer.h"

namespace platform {

DisplayObject::DisplayObject(QObject *parent) : EventDispatcher(parent) {}

DisplayObject::~DisplayObject()
{
    if (m_parent)
        m_parent->forgetChild(this);
}

void DisplayObject::setX(qreal x)
{
    m_x = x;
    invalidate();
}

void DisplayObject::setY(qreal y)
{
    m_y = y;
    invalidate();
}

void DisplayObject::setPosition(qreal x, qreal y)
{
    m_x = x;
    m_y = y;
    invalidate();
}

void DisplayObject::setScaleX(qreal s)
{
    m_scaleX = s;
    invalidate();
}

void DisplayObject::setScaleY(qreal s)
{
    m_scaleY = s;
    invalidate();
}

void DisplayObject::setScale(qreal s)
{
    m_scaleX = m_scaleY = s;
    invalidate();
}

void DisplayObject::setAlpha(qreal a)
{
    m_alpha = a;
    invalidate();
}

void DisplayObject::setVisible(bool visible)
{
    m_visible = visible;
    invalidate();
}

Stage *DisplayObject::stage() const
{
    return m_parent ? m_parent->stage() : nullptr;
}

QTransform DisplayObject::localTransform() const
{
    return QTransform(m_scaleX, 0, 0, m_scaleY, m_x, m_y);
}

QTransform DisplayObject::concatenatedTransform() const
{
    QTransform t = localTransform();
    for (const DisplayObject *p = m_parent; p; p = p->displayParent())
        t *= p->localTransform();
    return t;
}

QPointF DisplayObject::localToGlobal(const QPointF &p) const
{
    return concatenatedTransform().map(p);
}

QPointF DisplayObject::globalToLocal(const QPointF &p) const
{
    return concatenatedTransform().inverted().map(p);
}

void DisplayObject::paint(QPainter &) {}

EventDispatcher *DisplayObject::bubbleParent() const
{
    return m_parent;
}

void DisplayObject::invalidate()
{
    if (m_parent)
        m_parent->invalidate();
}

} // namespace platform
