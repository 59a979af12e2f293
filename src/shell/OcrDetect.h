#pragma once

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/VideoSurface.h"
#include "platform/events/AsyncChild.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class Event;
class PermissionEvent;
}
class WebCall;
class WebCallEvent;

// The full-screen code scanner: the live camera picture behind an aiming
// frame, a shot that keeps the 1020 by 180 strip of the frame, and the strip
// sent as PNG to the text-recognition service. It reports once, with "DONE":
// args a QJsonValue, the object {txt, exact} of a recognised code, or null
// when the user closed the screen. It lies unscaled on the main container's
// upper layer, in design units.
class OcrDetect : public platform::DisplayContainer {
    Q_OBJECT
public:
    static inline const QString DONE = QStringLiteral("DONE");
    // Milliseconds the recognition service may stay silent.
    static constexpr int OCR_TIMEOUT = 120000;

    explicit OcrDetect(QObject *parent = nullptr);
    ~OcrDetect() override;

    // Starts camera support and permission, then the camera and the
    // interface. Called once, after the scanner is on the display tree.
    void init();
    // Nothing to stop: the camera goes with the scanner.
    void dispose();

    // Shows (1: dimmed, blocking input) and hides (0) the main container's
    // spinner while the recognition request runs.
    void setSpinner(std::function<void(int value)> spinner) { m_spinner = std::move(spinner); }

    // The parts of the screen (null while they do not exist).
    platform::DisplayContainer *desk() const { return m_desk; }
    platform::DisplayContainer *vdesk() const { return m_vdesk; }
    platform::VideoSurface *video() const { return m_video; }
    platform::DisplayContainer *videoPatina() const { return m_videoPatina; }
    platform::DisplayContainer *background() const { return m_bg; }
    platform::Bitmap *bmp() const { return m_bmp; }
    platform::DisplayContainer *ui() const { return m_ui; }
    platform::Camera *camera() const { return m_camera.get(); }

private:
    void onPermission(platform::PermissionEvent &event);
    void connectCamera(bool ok);
    void onStartScan(platform::Event &event);
    void startScan();
    void onScatta(platform::Event &event);
    void onSend(platform::Event &event);
    void onSendCompleted(WebCallEvent &event);
    void onClose(platform::Event &event);
    void done(const QJsonValue &result);
    void removeStrip();
    void showAlerts(bool alert, bool permission);
    platform::DisplayObject *part(const QString &name) const;
    void spinner(int value);

    std::unique_ptr<platform::Camera> m_camera;
    QPointer<platform::DisplayContainer> m_desk;
    QPointer<platform::DisplayContainer> m_vdesk;
    QPointer<platform::VideoSurface> m_video;
    QPointer<platform::DisplayContainer> m_videoPatina;
    QPointer<platform::DisplayContainer> m_bg;
    QPointer<platform::Bitmap> m_bmp;
    QPointer<platform::DisplayContainer> m_ui;
    platform::AsyncChild<WebCall> m_call{this};
    std::function<void(int)> m_spinner;
    bool m_done = false;
};
