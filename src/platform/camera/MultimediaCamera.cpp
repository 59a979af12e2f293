/*
 * Connects the default video input to the Camera interface. The constructor joins camera, session
 * and sink, and from then on each frame reaching the sink is turned into a QImage and passed to
 * deliverFrame(). chooseMode() picks the device format closest to the request and sets it on the
 * camera; startCapture() and stopCapture() switch the device on and off.
 */
#include "platform/camera/MultimediaCamera.h"

#include "platform/Log.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>
#include <limits>

namespace platform {

// Members are destroyed in reverse order, so the sink and the session go before the camera that
// the session uses.
struct MultimediaCamera::Native {
    QCameraDevice device;
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;

    explicit Native(const QCameraDevice &d) : device(d), camera(d) {}
};

std::unique_ptr<MultimediaCamera> MultimediaCamera::openDefault(const QString &permission, const QString &answer)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return nullptr;
    auto native = std::make_unique<Native>(device);
    const QString name = device.description();
    return std::unique_ptr<MultimediaCamera>(new MultimediaCamera(std::move(native), name, permission, answer));
}

MultimediaCamera::MultimediaCamera(std::unique_ptr<Native> native, const QString &name, const QString &permission,
                                   const QString &answer)
    : Camera(name, permission, answer, nullptr), m_native(std::move(native))
{
    m_native->session.setCamera(&m_native->camera);
    m_native->session.setVideoSink(&m_native->sink);
    connect(&m_native->sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { deliverFrame(frame.toImage()); });
    // A device error is logged here and does not change the capture state.
    connect(&m_native->camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &message) {
        Log::line(QStringLiteral("camera %1: %2").arg(this->name(), message));
    });
}

MultimediaCamera::~MultimediaCamera()
{
    // Stops the device while the session and sink still exist; m_native is destroyed after this
    // body.
    m_native->camera.stop();
}

Camera::Mode MultimediaCamera::chooseMode(QSize requested, qreal fps, bool favorArea)
{
    // Scores each format of the device: the size difference, and the rate
    // falling short of the one asked for; the favoured one weighs most.
    const QList<QCameraFormat> formats = m_native->device.videoFormats();
    QCameraFormat best;
    double bestScore = std::numeric_limits<double>::max();
    for (const QCameraFormat &format : formats) {
        const QSize size = format.resolution();
        // Without a requested size the score is the negative area, so the largest format wins.
        // Otherwise it is the relative area difference: 1280x720 for a requested 640x480 gives
        // 614400 / 307200 = 2.
        const double sizeMiss = requested.isEmpty()
                                    ? -double(size.width()) * size.height()
                                    : std::abs(double(size.width()) * size.height()
                                               - double(requested.width()) * requested.height())
                                          / qMax(1.0, double(requested.width()) * requested.height());
        // A format that can go faster than asked costs nothing; one reaching 30 of 60 frames
        // misses by 0.5.
        const double rateMiss = fps > 0 ? qMax(0.0, fps - format.maxFrameRate()) / fps : 0;
        // With a size miss of 2 and a rate miss of 0.5, favouring the area scores 20.5 and
        // favouring the rate scores 7. The lowest score wins, and the earlier format on a tie.
        const double score = favorArea ? sizeMiss * 10 + rateMiss : rateMiss * 10 + sizeMiss;
        if (score < bestScore) {
            bestScore = score;
            best = format;
        }
    }
    // When no format was chosen, the request or a default is reported and the camera's own format
    // is left alone.
    if (best.isNull())
        return {requested.isEmpty() ? QSize(640, 480) : requested, fps > 0 ? fps : 25};
    m_native->camera.setCameraFormat(best);
    // The rate stays within the chosen format's range; without a request it is the format's
    // fastest.
    const qreal rate = fps > 0 ? qBound(qreal(best.minFrameRate()), fps, qreal(best.maxFrameRate())) : best.maxFrameRate();
    return {best.resolution(), rate};
}

void MultimediaCamera::startCapture()
{
    m_native->camera.start();
}

void MultimediaCamera::stopCapture()
{
    m_native->camera.stop();
}

} // namespace platform

#include "moc_MultimediaCamera.cpp"
