/*
 * Holds the permission, mode and running state shared by camera backends, which supply the hooks
 * for choosing a mode and for starting and stopping capture. Pictures flow from a backend through
 * deliverFrame into the current frame, and only while the camera is active.
 */
#include "platform/camera/Camera.h"

#include "platform/camera/PermissionEvent.h"

#include <QPointer>
#include <QTimer>

namespace platform {

Camera::Camera(QString name, QString permission, QString answer, QObject *parent)
    : EventDispatcher(parent), m_name(std::move(name)), m_permission(std::move(permission)), m_answer(std::move(answer))
{
}

Camera::~Camera() = default;

bool Camera::requestPermission(QString *error)
{
    if (m_requestPending) {
        if (error)
            *error = QStringLiteral("a permission request is already pending");
        return false;
    }
    m_requestPending = true;
    // The answer comes later, as a system's dialog would give it.
    QPointer<Camera> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before dispatching, so a listener can make a new request from within the event.
        self->m_requestPending = false;
        self->m_permission = self->m_answer;
        PermissionEvent event(PermissionEvent::PERMISSION_STATUS, self->m_permission);
        self->dispatchEvent(event);
    });
    return true;
}

void Camera::setMode(int width, int height, qreal fps, bool favorArea)
{
    const Mode mode = chooseMode(QSize(width, height), fps, favorArea);
    m_size = mode.size;
    m_fps = mode.fps;
}

void Camera::setQuality(int, int) {}

void Camera::start()
{
    if (m_active)
        return;
    // A camera started without a mode asks the backend for 0 by 0 at 25 frames a second.
    if (m_size.isEmpty())
        setMode(0, 0, m_fps > 0 ? m_fps : 25, false);
    // Set first, so a picture delivered from inside startCapture is not dropped.
    m_active = true;
    startCapture();
}

void Camera::stop()
{
    if (!m_active)
        return;
    m_active = false;
    stopCapture();
}

void Camera::deliverFrame(const QImage &frame)
{
    if (!m_active || frame.isNull())
        return;
    // The proportions may change: a 640x480 picture in a 640x360 mode is squashed in height.
    m_frame = frame.size() == m_size ? frame : frame.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    emit frameChanged();
}

} // namespace platform

#include "moc_Camera.cpp"
