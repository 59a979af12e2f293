#pragma once

#include <QString>

#include <memory>

namespace platform {

class Camera;

// Makes the device's camera. An image file or folder set for the run stands
// in for the camera (a still picture, or the folder's pictures played in a
// loop, in name order); otherwise the system's default video input, when
// there is one. No camera at all when neither exists.
class CameraFactory {
public:
    // Permission behaviour of the cameras made (desktops have no prompt:
    // a camera that exists is granted).
    enum class Permission {
        Granted,  // granted from the start
        Denied,   // denied; a request answers denied
        Prompt,   // unknown until asked; a request answers granted
    };
    struct Settings {
        // A picture file or a folder of pictures; empty: none.
        QString imagePath;
        // Whether the system's video inputs are looked at.
        bool useDevices = true;
        Permission permission = Permission::Granted;
    };

    // The settings of this run (the --camera-image option, tests).
    static void configure(const Settings &settings);

    // Whether the device can have a camera at all.
    static bool isSupported();
    // The default camera, or null when there is none.
    static std::unique_ptr<Camera> getCamera();

private:
    static Settings s_settings;
};

} // namespace platform
