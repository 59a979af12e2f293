#pragma once

#include "platform/camera/Camera.h"
#include "platform/display/DisplayObject.h"

#include <QPointer>

namespace platform {

// A display object of a fixed width and height that shows the latest picture
// of an attached camera, stretched to its size. Attaching starts the camera;
// the surface repaints on every new picture. The picture can be turned about
// the surface's origin (a camera mounted sideways). Not a pointer target
// itself.
class VideoSurface : public DisplayObject {
    Q_OBJECT
public:
    VideoSurface(int width, int height, QObject *parent = nullptr);
    ~VideoSurface() override;

    // Null detaches. The camera stays the caller's.
    void attachCamera(Camera *camera);
    Camera *camera() const { return m_camera; }
    // Clockwise, in degrees, about the origin.
    void setRotation(qreal degrees);
    // The picture shown now (the camera's size); null before the first one.
    QImage currentFrame() const;

    void paint(QPainter &painter) override;
    QRectF boundsThrough(const QTransform &toTarget) const override;
    bool hitsShape(const QPointF &local) const override;

private:
    QTransform turn() const;

    int m_width;
    int m_height;
    qreal m_rotation = 0;
    QPointer<Camera> m_camera;
    QMetaObject::Connection m_frames;
};

} // namespace platform
