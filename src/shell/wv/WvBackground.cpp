/*
 * Paints a fixed rectangle in local coordinates; boundsInParent() applies the object's own
 * transform when it reports the outline.
 */
#include "wv/WvBackground.h"

#include <QPainter>

WvBackground::WvBackground(const QRectF &rect, QColor colour, QObject *parent)
    : DisplayObject(parent), m_rect(rect), m_colour(colour)
{
}

QRectF WvBackground::boundsInParent() const
{
    return localTransform().mapRect(m_rect);
}

void WvBackground::paint(QPainter &painter)
{
    painter.fillRect(m_rect, m_colour);
}
