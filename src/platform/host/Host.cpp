/*
 * Registers the current host and converts between stage device pixels and widget units, both to
 * place native components and to compose screenshots.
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
    // An older host destroyed after a newer one registered must leave the newer one current.
    if (g_current == this)
        g_current = nullptr;
}

Host *Host::current()
{
    return g_current;
}

QRect Host::nativeRect(const QRectF &stageRect) const
{
    const qreal ratio = nativeParent()->devicePixelRatioF();
    // At ratio 2, a 300 by 200 rectangle at (100, 40) becomes 150 by 100 at (50, 20).
    const QRectF r(stageRect.topLeft() / ratio, stageRect.size() / ratio);
    return r.toRect();
}

QImage Host::screenshot()
{
    QImage image = stage()->snapshot(Stage::Layer::UnderNatives);
    QPainter painter(&image);
    const qreal ratio = nativeParent()->devicePixelRatioF();
    // Children are listed in stacking order, bottom first, so overlapping components are drawn as
    // they would appear.
    for (QObject *o : nativeParent()->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || !child->isVisible())
            continue;
        const QPixmap picture = child->grab();
        painter.drawPixmap(QRectF(QPointF(child->pos()) * ratio, QSizeF(child->size()) * ratio), picture,
                           QRectF(picture.rect()));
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
