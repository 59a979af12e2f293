#pragma once

#include "platform/camera/Camera.h"

#include <QList>
#include <QTimer>

namespace platform {

// A camera that shows a picture file, or the pictures of a folder (in name
// order) one after the other in a loop at the camera's frame rate. Its
// pictures have the size of the first one.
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

    QList<QImage> m_frames;
    int m_next = 0;
    QTimer m_timer;
};

} // namespace platform
