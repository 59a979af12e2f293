/*
 * Chooses a camera source from one process-wide settings value and passes it two permission texts:
 * the status it starts with and the answer to a request. configure() replaces that value as a
 * whole, so getCamera() goes by the latest settings.
 */
#include "platform/camera/CameraFactory.h"

#include "platform/camera/Camera.h"
#include "platform/camera/ImageFileCamera.h"
#include "platform/camera/MultimediaCamera.h"

namespace platform {

CameraFactory::Settings CameraFactory::s_settings;

void CameraFactory::configure(const Settings &settings)
{
    s_settings = settings;
}

bool CameraFactory::isSupported()
{
    return !s_settings.imagePath.isEmpty() || s_settings.useDevices;
}

std::unique_ptr<Camera> CameraFactory::getCamera()
{
    QString status = Camera::PERMISSION_GRANTED;
    QString answer = Camera::PERMISSION_GRANTED;
    switch (s_settings.permission) {
    case Permission::Granted:
        break;
    case Permission::Denied:
        status = answer = Camera::PERMISSION_DENIED;
        break;
    case Permission::Prompt:
        status = Camera::PERMISSION_UNKNOWN;
        break;
    }
    // A set path wins even when it yields no picture: the result is then null and the devices are
    // not tried.
    if (!s_settings.imagePath.isEmpty())
        return ImageFileCamera::open(s_settings.imagePath, status, answer);
    if (s_settings.useDevices)
        return MultimediaCamera::openDefault(status, answer);
    return nullptr;
}

} // namespace platform
