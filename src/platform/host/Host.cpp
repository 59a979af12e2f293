/*
 * Keeps the process's current host, maps stage pixels to native widget coordinates and back, and
 * builds screenshots from the stage's lower layer, the native widgets and the upper layer, in that
 * order.
 */
#include "platform/host/Host.h"

#include "platform/display/Stage.h"
#include "platform/host/ScreenshotWriter.h"

#include <QPainter>
#include <QWidget>

namespace platform {

namespace {
Host *g_current = nullptr;
}

Host::Host()
{
    g_current = this;
}

Host::~Host()
{
    // Clears the pointer only if no later host has replaced it.
    if (g_current == this)
        g_current = nullptr;
}

Host *Host::current()
{
    return g_current;
}

QTransform Host::stageToNative() const
{
    // At a ratio of 2, 100 stage pixels span 50 widget units.
    const qreal ratio = nativeParent()->devicePixelRatioF();
    return QTransform::fromScale(1 / ratio, 1 / ratio);
}

QRect Host::nativeRect(const QRectF &stageRect) const
{
    return stageToNative().mapRect(stageRect).toRect();
}

qreal Host::nativeScale() const
{
    // The default mapping gives 1, as the ratio cancels out.
    return stageToNative().m11() * nativeParent()->devicePixelRatioF();
}

QImage Host::screenshot()
{
    QImage image = stage()->snapshot(Stage::Layer::UnderNatives);
    QPainter painter(&image);
    const QTransform toStage = stageToNative().inverted();
    for (QObject *o : nativeParent()->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || !child->isVisible())
            continue;
        // A grab may hold more pixels than the widget has units, so its full pixel rectangle is
        // scaled into the stage rectangle.
        const QPixmap picture = child->grab();
        painter.drawPixmap(toStage.mapRect(QRectF(child->geometry())), picture, QRectF(picture.rect()));
    }
    if (stage()->aboveNatives())
        painter.drawImage(QPoint(0, 0), stage()->snapshot(Stage::Layer::AboveNatives));
    return image;
}

ScreenshotWriter *Host::writeScreenshot(const QString &file, int delayMs, bool quitWhenWritten)
{
    return new ScreenshotWriter(this, file, delayMs, quitWhenWritten);
}

} // namespace platform
