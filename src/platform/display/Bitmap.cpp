/*
 * Draws a picture at its own size and answers bounds and hit questions from the same rectangle. A
 * null picture paints nothing, has null bounds and is never hit.
 */
#include "platform/display/Bitmap.h"

#include <QPainter>

namespace platform {

Bitmap::Bitmap(QImage image, bool smoothing, QObject *parent)
    : DisplayObject(parent), m_image(std::move(image)), m_smoothing(smoothing)
{
}

Bitmap::~Bitmap() = default;

void Bitmap::setImage(const QImage &image)
{
    m_image = image;
    invalidate();
}

void Bitmap::setSmoothing(bool on)
{
    m_smoothing = on;
    invalidate();
}

void Bitmap::paint(QPainter &painter)
{
    if (m_image.isNull())
        return;
    // Set both on and off, so that an earlier setting on the painter does not carry over.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_smoothing);
    painter.drawImage(QPointF(0, 0), m_image);
}

QRectF Bitmap::boundsThrough(const QTransform &toTarget) const
{
    // Under a rotation this is the enclosing upright box.
    return m_image.isNull() ? QRectF() : toTarget.mapRect(QRectF(QPointF(0, 0), m_image.size()));
}

bool Bitmap::hitsShape(const QPointF &local) const
{
    return !m_image.isNull() && QRectF(QPointF(0, 0), m_image.size()).contains(local);
}

} // namespace platform

#include "moc_Bitmap.cpp"
