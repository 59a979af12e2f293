#include "OcrDetect.h"

#include "CustomEvent.h"
#include "Globals.h"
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
#include "platform/events/MouseEvent.h"

#include <QBuffer>
#include <QJsonObject>

#include <cmath>

using platform::Camera;
using platform::DisplayContainer;
using platform::DisplayObject;
using platform::Event;
using platform::MouseEvent;

namespace {

// Turns a button on: visible, opaque, taking the pointer with the hand
// cursor, with the handler on its click.
void buttonEnable(DisplayObject *button, OcrDetect *owner, void (OcrDetect::*handler)(Event &))
{
    if (!button)
        return;
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    button->setMouseEnabled(true);
    if (auto *clip = qobject_cast<DisplayContainer *>(button))
        clip->setMouseChildren(false);
    if (handler)
        button->addEventListener(MouseEvent::CLICK, owner, handler);
    button->setAlpha(1);
    button->setVisible(true);
}

// Turns a button off at the given opacity; at 0 it is also hidden.
void buttonDisable(DisplayObject *button, OcrDetect *owner, void (OcrDetect::*handler)(Event &), qreal alpha)
{
    if (!button)
        return;
    button->setButtonMode(false);
    button->setMouseEnabled(false);
    if (handler)
        button->removeEventListener(MouseEvent::CLICK, owner, handler);
    button->setAlpha(alpha);
    button->setVisible(alpha != 0);
}

} // namespace

OcrDetect::OcrDetect(QObject *parent) : DisplayContainer(parent) {}

OcrDetect::~OcrDetect()
{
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

    if (!platform::CameraFactory::isSupported() || !(m_camera = platform::CameraFactory::getCamera())) {
        connectCamera(false);
        return;
    }
    if (m_camera->permissionStatus() == Camera::PERMISSION_GRANTED) {
        connectCamera(true);
        return;
    }
    m_camera->addEventListener(platform::PermissionEvent::PERMISSION_STATUS, this, &OcrDetect::onPermission);
    QString error;
    if (!m_camera->requestPermission(&error))
        platform::Log::line(QStringLiteral(">>>> error: ") + error);
}

void OcrDetect::dispose() {}

void OcrDetect::onPermission(platform::PermissionEvent &event)
{
    m_camera->removeEventListener(platform::PermissionEvent::PERMISSION_STATUS, this, &OcrDetect::onPermission);
    connectCamera(event.status() == Camera::PERMISSION_GRANTED);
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
        m_video = new platform::VideoSurface(m_camera->width(), m_camera->height());
        m_video->setName(QStringLiteral("video"));
        m_video->attachCamera(m_camera.get());
        m_video->setRotation(90);
        m_video->setX(m_camera->height());

        m_vdesk = new DisplayContainer;
        m_vdesk->setName(QStringLiteral("vdesk"));
        m_vdesk->addChild(m_video);
        m_vdesk->setPosition(visible.x(), visible.y());
        m_vdesk->setScaleX(visible.width() / m_camera->height());
        m_vdesk->setScaleY(visible.height() / m_camera->width());
        m_desk->addChild(m_vdesk);

        // The veil over the picture's area, cut to whole units.
        const QRectF area = m_vdesk->getBounds(m_desk);
        m_videoPatina = new DisplayContainer;
        m_videoPatina->setName(QStringLiteral("videoPatina"));
        m_videoPatina->graphics().beginFill(0xCCCCCC, 0.7);
        m_videoPatina->graphics().drawRect(int(area.x()), int(area.y()), int(area.width()), int(area.height()));
        m_videoPatina->graphics().endFill();
        m_videoPatina->setVisible(false);
        m_desk->addChild(m_videoPatina);

        m_bg = OcrAssets::McOcrBg();
        m_desk->addChild(m_bg);
    }

    m_ui = OcrAssets::McOCRIntefaccia();
    addChild(m_ui);
    DisplayObject *close = part(QStringLiteral("btnChiudi"));
    close->setX(visible.right() - close->width());
    buttonEnable(close, this, &OcrDetect::onClose);

    if (ok) {
        startScan();
    } else {
        for (const char *name : {"btnScatta", "btnOK", "btnKO"})
            buttonDisable(part(QLatin1String(name)), this, nullptr, 0);
        showAlerts(false, true);
    }
}

void OcrDetect::onStartScan(Event &)
{
    startScan();
}

void OcrDetect::startScan()
{
    m_videoPatina->setVisible(false);
    showAlerts(false, false);
    buttonDisable(part(QStringLiteral("btnOK")), this, &OcrDetect::onSend, 0);
    buttonDisable(part(QStringLiteral("btnKO")), this, &OcrDetect::onStartScan, 0);
    buttonEnable(part(QStringLiteral("btnScatta")), this, &OcrDetect::onScatta);
    removeStrip();
}

void OcrDetect::onScatta(Event &)
{
    removeStrip();
    showAlerts(false, false);

    // What desk shows inside the capture rectangle, on white.
    const QRectF r = OcrAssets::CAPTURE_RECT;
    QImage strip = m_desk->drawToImage(r.size().toSize(), QTransform::fromTranslate(-r.x(), -r.y()), Qt::white);
    strip = strip.convertToFormat(QImage::Format_RGB32);

    m_bmp = new platform::Bitmap(strip, true);
    m_bmp->setName(QStringLiteral("bmp"));
    m_bmp->setPosition(r.x(), r.y());
    m_desk->addChild(m_bmp);
    m_videoPatina->setVisible(true);

    buttonDisable(part(QStringLiteral("btnScatta")), this, &OcrDetect::onScatta, 0);
    buttonEnable(part(QStringLiteral("btnOK")), this, &OcrDetect::onSend);
    buttonEnable(part(QStringLiteral("btnKO")), this, &OcrDetect::onStartScan);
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

    m_call = new WebCall(Globals::OCR_BASE_URL() + QStringLiteral("rest/"),
                         QJsonObject{{QStringLiteral("action"), QStringLiteral("ocr.find")},
                                     {QStringLiteral("tipo"), QStringLiteral("png")}},
                         this);
    m_call->setTimeout(OCR_TIMEOUT);
    m_call->addEventListener(WebCallEvent::LOAD_COMPLETED, this, &OcrDetect::onSendCompleted);
    m_call->doPostBinary(png);
}

void OcrDetect::onSendCompleted(WebCallEvent &event)
{
    QJsonValue result;
    if (m_call && m_call->Success())
        result = m_call->ResponseAsJSON();
    if (m_call) {
        m_call->dispose();
        m_call->deleteLater();
        m_call = nullptr;
    }
    spinner(0);
    Q_UNUSED(event);

    const QJsonObject record = result.toObject();
    const QJsonValue codice = record.value(QLatin1String("codice"));
    if (!result.isObject() || codice.isUndefined() || codice.isNull()) {
        showAlerts(true, false);
        return;
    }
    const QString txt = codice.isString() ? codice.toString() : JSON2::stringify(codice);
    const QJsonValue exact = record.value(QLatin1String("exact"));
    const bool isExact = exact.isBool()     ? exact.toBool()
                         : exact.isDouble() ? exact.toDouble() != 0 && !std::isnan(exact.toDouble())
                         : exact.isString() ? !exact.toString().isEmpty()
                                            : exact.isObject() || exact.isArray();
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
    m_done = true;
    CustomEvent event(DONE, QVariant::fromValue(result));
    dispatchEvent(event);
}

void OcrDetect::removeStrip()
{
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
    return OcrAssets::findChild(m_ui, name);
}

void OcrDetect::spinner(int value)
{
    if (m_spinner)
        m_spinner(value);
}
