/*
 * Holds an image and paints it scaled to fill its rectangle.
 */
#include "wv/WvStill.h"

#include <QPainter>

WvStill::WvStill(QImage image, const QRectF &rect, QObject *parent)
    : DisplayObject(parent), m_image(std::move(image)), m_rect(rect)
{
}

void WvStill::paint(QPainter &painter)
{
    painter.drawImage(m_rect, m_image);
}
