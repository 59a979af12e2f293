/*
 * Runs a scan as a small state machine driven by button events, from the camera picture to a
 * single result event. init settles permission and hands over to connectCamera, which builds the
 * layers and enters startScan. From there onScatta freezes a strip, onSend posts it, and
 * onSendCompleted either reports the code through done or shows an alert and leaves the strip in
 * place. m_bmp holds the current strip, m_call the running request, and m_done closes the scanner
 * to further results.
 */
#include "OcrDetect.h"

#include "CustomEvent.h"
#include "Globals.h"
#include "Int21g.h"
#include "Int21h.h"
#include "JSON2.h"
#include "Layout.h"
#include "OcrAssets.h"
#include "event/WebCallEvent.h"
#include "web/WebCall.h"

#include "platform/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraFactory.h"
#include "platform/camera/PermissionEvent.h"
#include "platform/display/Bitmap.h"
#include "platform/display/VideoSurface.h"

#include <QBuffer>
#include <QJsonObject>

#include <cmath>

using platform::Camera;
using platform::DisplayContainer;
using platform::DisplayObject;
using platform::Event;
using Listener = platform::EventDispatcher::Listener;

OcrDetect::OcrDetect(QObject *parent) : DisplayContainer(parent) {}

OcrDetect::~OcrDetect()
{
    // The surface lets go of the camera first: m_camera is destroyed with the members, before the
    // base class destructor runs, so the surface can outlive it.
    if (m_video)
        m_video->attachCamera(nullptr);
    if (m_camera)
        m_camera->stop();
}

void OcrDetect::init()
{
    m_desk = new DisplayContainer;
    m_desk->setName(QStringLiteral("desk"));
    addChild(m_desk);

    // getCamera is asked only when cameras are supported, and a null from it takes the same path
    // as no support.
    if (!platform::CameraFactory::isSupported() || !(m_camera = platform::CameraFactory::getCamera())) {
        // The screen's message names the permission too: the log tells which.
        platform::Log::line(QStringLiteral("ocr: this device has no camera"));
        connectCamera(false);
        return;
    }
    if (m_camera->permissionStatus() == Camera::PERMISSION_GRANTED) {
        connectCamera(true);
        return;
    }
    // Listening starts before the request, so an answer given during the call itself is not
    // missed.
    m_camera->addEventListener(platform::PermissionEvent::PERMISSION_STATUS, this, &OcrDetect::onPermission);
    QString error;
    if (!m_camera->requestPermission(&error))
        platform::Log::line(QStringLiteral(">>>> error: ") + error);
}

void OcrDetect::dispose() {}

void OcrDetect::onPermission(platform::PermissionEvent &event)
{
    // One answer is enough: a second one would make connectCamera build the layers and the
    // interface again.
    m_camera->removeEventListener(platform::PermissionEvent::PERMISSION_STATUS, this, &OcrDetect::onPermission);
    const bool granted = event.status() == Camera::PERMISSION_GRANTED;
    if (!granted)
        platform::Log::line(QStringLiteral("ocr: the camera may not be used"));
    connectCamera(granted);
}

void OcrDetect::connectCamera(bool ok)
{
    const QRectF visible = Layout::that().visibleBounds();
    if (ok) {
        const Size device = Layout::that().deviceSize();
        // The camera sees the portrait screen sideways: its width runs along
        // the screen's height.
        m_camera->setMode(int(device.height), int(device.width), 25, false);
        m_camera->setQuality(0, 100);
        // The size is read back after setMode, so the surface and the scales below follow the mode
        // the camera reports, not the one asked for.
        m_video = new platform::VideoSurface(m_camera->width(), m_camera->height());
        m_video->setName(QStringLiteral("video"));
        m_video->attachCamera(m_camera.get());
        m_video->setRotation(platform::Camera::SENSOR_ROTATION);
        // A quarter turn about the top left corner swings the picture to the left of x = 0; moving
        // it by the frame's height, now its width on screen, brings it back.
        m_video->setX(m_camera->height());

        m_vdesk = new DisplayContainer;
        m_vdesk->setName(QStringLiteral("vdesk"));
        m_vdesk->addChild(m_video);
        m_vdesk->setPosition(visible.x(), visible.y());
        // Width and height are swapped because of the turn. With a 1280 by 720 frame and a visible
        // area of 1440 by 1920, the scales are 1440 / 720 = 2 and 1920 / 1280 = 1.5: the picture
        // fills the area, stretched where the proportions differ.
        m_vdesk->setScaleX(visible.width() / m_camera->height());
        m_vdesk->setScaleY(visible.height() / m_camera->width());
        m_desk->addChild(m_vdesk);

        // The veil over the picture's area.
        const QRectF area = m_vdesk->getBounds(m_desk);
        // The bounds are taken in desk's coordinates after vdesk is placed and scaled, so the veil
        // matches the picture as shown.
        m_videoPatina = Int21g::GetEmptyContainer(area.x(), area.y(), area.width(), area.height(), 0xCCCCCC, 0.7);
        m_videoPatina->setName(QStringLiteral("videoPatina"));
        m_videoPatina->setVisible(false);
        m_desk->addChild(m_videoPatina);

        m_bg = OcrAssets::McOcrBg();
        m_desk->addChild(m_bg);
    }

    m_ui = OcrAssets::McOCRIntefaccia();
    addChild(m_ui);
    DisplayObject *close = part(QStringLiteral("btnChiudi"));
    close->setX(visible.right() - close->width());
    Int21g::ButtonEnableS(close, Listener::of(this, &OcrDetect::onClose));

    if (ok) {
        startScan();
    } else {
        // Without a camera btnChiudi alone is enabled, so the null result is the way out.
        for (const char *name : {"btnScatta", "btnOK", "btnKO"})
            Int21g::ButtonDisableS(part(QLatin1String(name)), {}, 0);
        showAlerts(false, true);
    }
}

void OcrDetect::onStartScan(Event &)
{
    startScan();
}

// Entered at the start and again from btnKO. It swaps the buttons back: btnScatta works while
// aiming, btnOK and btnKO once a strip is held.
void OcrDetect::startScan()
{
    m_videoPatina->setVisible(false);
    showAlerts(false, false);
    Int21g::ButtonDisableS(part(QStringLiteral("btnOK")), Listener::of(this, &OcrDetect::onSend), 0);
    Int21g::ButtonDisableS(part(QStringLiteral("btnKO")), Listener::of(this, &OcrDetect::onStartScan), 0);
    Int21g::ButtonEnableS(part(QStringLiteral("btnScatta")), Listener::of(this, &OcrDetect::onScatta));
    removeStrip();
}

void OcrDetect::onScatta(Event &)
{
    // An old strip lies on desk and would be drawn into the new shot.
    removeStrip();
    showAlerts(false, false);

    // What desk shows inside the capture rectangle, on white.
    const QRectF r = OcrAssets::CAPTURE_RECT;
    // The shift moves the strip's corner (210, 845) to (0, 0) of a 1020 by 180 image. The
    // interface is not a child of desk, so its buttons stay out of the shot.
    QImage strip = m_desk->drawToImage(r.size().toSize(), QTransform::fromTranslate(-r.x(), -r.y()), Qt::white);
    strip = strip.convertToFormat(QImage::Format_RGB32);

    m_bmp = new platform::Bitmap(strip, true);
    m_bmp->setName(QStringLiteral("bmp"));
    m_bmp->setPosition(r.x(), r.y());
    m_desk->addChild(m_bmp);
    // Shown after the shot, so the veil does not tint it. The strip was added to desk later than
    // the veil and stays clear above the dimmed picture.
    m_videoPatina->setVisible(true);

    Int21g::ButtonDisableS(part(QStringLiteral("btnScatta")), Listener::of(this, &OcrDetect::onScatta), 0);
    Int21g::ButtonEnableS(part(QStringLiteral("btnOK")), Listener::of(this, &OcrDetect::onSend));
    Int21g::ButtonEnableS(part(QStringLiteral("btnKO")), Listener::of(this, &OcrDetect::onStartScan));
}

void OcrDetect::onSend(Event &)
{
    // One request at a time; the spinner normally keeps a second tap away.
    if (m_call || !m_bmp || m_done)
        return;
    platform::Log::line(QStringLiteral("onSend"));
    spinner(1);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_bmp->image().save(&buffer, "PNG");

    m_call.reset(new WebCall(Globals::OCR_BASE_URL() + QStringLiteral("rest/"),
                             QJsonObject{{QStringLiteral("action"), QStringLiteral("ocr.find")},
                                         {QStringLiteral("tipo"), QStringLiteral("png")}},
                             this));
    m_call->setTimeout(OCR_TIMEOUT);
    // The listener and the timeout are in place before the request starts.
    m_call->addEventListener(WebCallEvent::LOAD_COMPLETED, this, &OcrDetect::onSendCompleted);
    m_call->doPostBinary(png);
}

void OcrDetect::onSendCompleted(WebCallEvent &event)
{
    // Only the body decides, whatever the HTTP status.
    const QJsonValue result = event.Success() ? event.ResponseAsJSON() : QJsonValue();
    // The answer has been copied out by now. Clearing m_call also lets onSend run again, so after
    // a failure btnOK can send the same strip once more.
    m_call.reset();
    spinner(0);

    const QJsonObject record = result.toObject();
    const QJsonValue codice = record.value(QLatin1String("codice"));
    if (!result.isObject() || codice.isUndefined() || codice.isNull()) {
        showAlerts(true, false);
        return;
    }
    // A code that is not a string is passed on as its JSON text: the number 12 gives "12", the
    // same as the string "12".
    const QString txt = codice.isString() ? codice.toString() : JSON2::stringify(codice);
    const QJsonValue exact = record.value(QLatin1String("exact"));
    const bool isExact = Int21h::isTruthy(exact);
    done(QJsonObject{{QStringLiteral("txt"), txt}, {QStringLiteral("exact"), isExact}});
}

void OcrDetect::onClose(Event &)
{
    done(QJsonValue::Null);
}

void OcrDetect::done(const QJsonValue &result)
{
    if (m_done)
        return;
    // Set before the dispatch, so a listener that leads back here cannot cause a second event.
    m_done = true;
    CustomEvent event(DONE, QVariant::fromValue(result));
    dispatchEvent(event);
}

void OcrDetect::removeStrip()
{
    // Does nothing when no strip is held, as on the first startScan. m_bmp is a QPointer and turns
    // null with the delete, which onSend relies on.
    if (m_bmp) {
        m_desk->removeChild(m_bmp);
        delete m_bmp;
    }
}

void OcrDetect::showAlerts(bool alert, bool permission)
{
    part(QStringLiteral("mcAlert"))->setVisible(alert);
    part(QStringLiteral("mcAlertPermission"))->setVisible(permission);
}

DisplayObject *OcrDetect::part(const QString &name) const
{
    // Callers use the result at once, so m_ui must exist and the name must be one that the
    // interface clip has.
    return OcrAssets::findChild(m_ui, name);
}

void OcrDetect::spinner(int value)
{
    // The spinner is optional: without setSpinner a request runs with no sign of it, and the
    // m_call check in onSend still holds back a second one.
    if (m_spinner)
        m_spinner(value);
}
