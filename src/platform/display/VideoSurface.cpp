/*
 * Draws the camera's current picture stretched over a fixed rectangle that is turned about its
 * top-left corner. Attaching swaps a single frame connection, and each frameChanged then
 * invalidates the surface, so that paint fetches the picture afresh. Painting, bounds and hit
 * testing all take their rotation from turn(), which keeps them in agreement.
 */
#include "platform/display/VideoSurface.h"

#include "platform/camera/Camera.h"

#include <QPainter>

namespace platform {

VideoSurface::VideoSurface(int width, int height, QObject *parent)
    : DisplayObject(parent), m_width(qMax(0, width)), m_height(qMax(0, height))
{
}

VideoSurface::~VideoSurface()
{
    disconnect(m_frames);
}

void VideoSurface::attachCamera(Camera *camera)
{
    if (camera == m_camera)
        return;
    // The former camera is not stopped, but its pictures no longer invalidate this surface.
    disconnect(m_frames);
    m_camera = camera;
    if (camera) {
        m_frames = connect(camera, &Camera::frameChanged, this, [this] { invalidate(); });
        camera->start();
    }
    invalidate();
}

void VideoSurface::setRotation(qreal degrees)
{
    m_rotation = degrees;
    invalidate();
}

QTransform VideoSurface::turn() const
{
    return QTransform().rotate(m_rotation);
}

QImage VideoSurface::currentFrame() const
{
    return m_camera ? m_camera->currentFrame() : QImage();
}

void VideoSurface::paint(QPainter &painter)
{
    const QImage frame = currentFrame();
    if (frame.isNull())
        return;
    painter.save();
    painter.setTransform(turn(), true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, m_width, m_height), frame);
    painter.restore();
}

QRectF VideoSurface::boundsThrough(const QTransform &toTarget) const
{
    // The turn applies first, then toTarget: 100 by 50 turned 90 degrees spans x -50 to 0, y 0 to
    // 100.
    return (turn() * toTarget).mapRect(QRectF(0, 0, m_width, m_height));
}

bool VideoSurface::hitsShape(const QPointF &local) const
{
    // Turns the point back instead of the rectangle: at 90 degrees (-10, 20) becomes (20, 10).
    return QRectF(0, 0, m_width, m_height).contains(turn().inverted().map(local));
}

} // namespace platform

#include "moc_VideoSurface.cpp"
