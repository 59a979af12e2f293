#pragma once

#include "platform/camera/Camera.h"

#include <QList>
#include <QTimer>

namespace platform {

// A camera that shows a picture file, or the pictures of a folder (in name
// order) one after the other in a loop at the camera's frame rate. Each
// picture is the upright scene the user points the phone at, so the camera
// delivers it as the sensor sees it: turned back by SENSOR_ROTATION and
// scaled to cover the requested size, centred, proportions kept. Without a
// requested size the first picture's turned size is the mode.
class ImageFileCamera : public Camera {
    Q_OBJECT
public:
    // Null when the path holds no readable picture.
    static std::unique_ptr<ImageFileCamera> open(const QString &path, const QString &permission,
                                                 const QString &answer);

protected:
    Mode chooseMode(QSize requested, qreal fps, bool favorArea) override;
    void startCapture() override;
    void stopCapture() override;

private:
    ImageFileCamera(const QString &path, QList<QImage> frames, const QString &permission, const QString &answer);
    void showNext();

    // The pictures as given, and as the sensor delivers them in the mode.
    QList<QImage> m_pictures;
    QList<QImage> m_frames;
    int m_next = 0;
    QTimer m_timer;
};

} // namespace platform
