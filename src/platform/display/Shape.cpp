/*
 * Draws, measures and hit-tests by delegating to one Graphics object, whose callback invalidates
 * the shape.
 */
#include "platform/display/Shape.h"

namespace platform {

Shape::Shape(QObject *parent) : DisplayObject(parent), m_graphics([this] { invalidate(); }) {}

Shape::~Shape() = default;

void Shape::paint(QPainter &painter)
{
    m_graphics.paint(painter);
}

QRectF Shape::boundsThrough(const QTransform &toTarget) const
{
    // An empty drawing gives a null rectangle, not one mapped to some position.
    return m_graphics.isEmpty() ? QRectF() : toTarget.mapRect(m_graphics.bounds());
}

bool Shape::hitsShape(const QPointF &local) const
{
    return m_graphics.contains(local);
}

} // namespace platform

#include "moc_Shape.cpp"
