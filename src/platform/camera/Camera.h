#pragma once

#include "platform/events/EventDispatcher.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

// A camera of the device. Capture runs while the camera is started (a video
// surface starts it when the camera is attached); every new picture replaces
// currentFrame() and emits frameChanged(). Whether the app may use the camera
// is its permission status; requestPermission() asks and the answer arrives
// later as a PermissionEvent::PERMISSION_STATUS event on the camera.
// Cameras are made by CameraFactory.
class Camera : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString PERMISSION_GRANTED = QStringLiteral("granted");
    static inline const QString PERMISSION_DENIED = QStringLiteral("denied");
    // Not asked yet: a request is needed.
    static inline const QString PERMISSION_UNKNOWN = QStringLiteral("unknown");

    // Degrees clockwise that turn the camera's pictures upright on a
    // portrait screen: as on phones, the sensor's long side runs along the
    // screen's short one. The scanner turns its video by this much.
    static constexpr int SENSOR_ROTATION = 90;

    ~Camera() override;

    QString name() const { return m_name; }
    QString permissionStatus() const { return m_permission; }
    // Asks for permission. False (with the reason in `error`) when the request
    // cannot be made; otherwise the answer follows as an event.
    bool requestPermission(QString *error = nullptr);

    // Asks for pictures of about `width` by `height` at `fps` frames a second;
    // with favorArea the size counts more than the frame rate. The camera
    // picks the nearest mode it has: width(), height() and fps() tell which.
    void setMode(int width, int height, qreal fps, bool favorArea = true);
    // Bandwidth in bytes a second (0: no limit), quality 0..100. Accepted
    // for the interface: the desktop cameras take pictures as they come.
    void setQuality(int bandwidth, int quality);
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    qreal fps() const { return m_fps; }

    void start();
    void stop();
    bool isActive() const { return m_active; }
    // The latest picture, of width() by height(); null before the first.
    QImage currentFrame() const { return m_frame; }

signals:
    void frameChanged();

protected:
    // `permission` is the status at start, `answer` what a request answers.
    Camera(QString name, QString permission, QString answer, QObject *parent);
    // The backend's answer to a mode request: the size and rate it will deliver.
    struct Mode {
        QSize size;
        qreal fps = 0;
    };
    virtual Mode chooseMode(QSize requested, qreal fps, bool favorArea) = 0;
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    // Backends hand over each new picture; it is scaled to the mode's size.
    void deliverFrame(const QImage &frame);

private:
    QString m_name;
    QString m_permission;
    QString m_answer;
    bool m_requestPending = false;
    QSize m_size;
    qreal m_fps = 0;
    bool m_active = false;
    QImage m_frame;
};

} // namespace platform
