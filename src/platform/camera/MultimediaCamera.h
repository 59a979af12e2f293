#pragma once

#include "platform/camera/Camera.h"

#include <memory>

namespace platform {

// A real camera: the system's default video input through Qt Multimedia.
// The media types stay inside the source file.
class MultimediaCamera : public Camera {
    Q_OBJECT
public:
    // Null when the system has no video input.
    static std::unique_ptr<MultimediaCamera> openDefault(const QString &permission, const QString &answer);
    ~MultimediaCamera() override;

protected:
    Mode chooseMode(QSize requested, qreal fps, bool favorArea) override;
    void startCapture() override;
    void stopCapture() override;

private:
    struct Native;
    MultimediaCamera(std::unique_ptr<Native> native, const QString &name, const QString &permission,
                     const QString &answer);

    std::unique_ptr<Native> m_native;
};

} // namespace platform
