#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayContainer.h"

#include <QPainter>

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

QRectF DisplayObject::getBounds(const DisplayObject *targetSpace) const
{
    QTransform toTarget;
    if (targetSpace && targetSpace != this)
        toTarget = concatenatedTransform() * targetSpace->concatenatedTransform().inverted();
    return boundsThrough(toTarget);
}

qreal DisplayObject::width() const
{
    return boundsThrough(localTransform()).width();
}

qreal DisplayObject::height() const
{
    return boundsThrough(localTransform()).height();
}

bool DisplayObject::hitTestPoint(qreal x, qreal y, bool shapeFlag) const
{
    const QPointF global(x, y);
    if (!shapeFlag)
        return boundsThrough(concatenatedTransform()).contains(global);
    bool invertible = false;
    const QTransform toLocal = concatenatedTransform().inverted(&invertible);
    return invertible && hitsShape(toLocal.map(global));
}

QRectF DisplayObject::boundsThrough(const QTransform &) const
{
    return {};
}

bool DisplayObject::hitsShape(const QPointF &) const
{
    return false;
}

QImage DisplayObject::drawToImage(QSize size, const QTransform &transform, QColor background)
{
    QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(background);
    QPainter painter(&image);
    preparePainter(painter);
    painter.setTransform(transform);
    paint(painter);
    return image;
}

void DisplayObject::paint(QPainter &) {}

void DisplayObject::preparePainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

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
