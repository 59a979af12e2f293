#include "platform/host/AboveNativesLayer.h"

#include "platform/display/Stage.h"
#include "platform/host/Host.h"

#include <QPainter>

namespace platform {

AboveNativesLayer::AboveNativesLayer(Stage *stage, const Host *host, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_host(host)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    connect(stage, &Stage::changed, this, &AboveNativesLayer::refresh);
    refresh();
}

AboveNativesLayer::~AboveNativesLayer() = default;

QRegion AboveNativesLayer::coveredRegion() const
{
    QRegion region;
    auto *layer = qobject_cast<DisplayContainer *>(m_stage->aboveNatives());
    if (!layer || layer->displayParent() != m_stage || !layer->isVisible())
        return region;
    const QTransform placing = m_host->stageToNative();
    for (DisplayObject *child : layer->children()) {
        if (!child->isVisible() || child->isMask())
            continue;
        const QRectF r = child->getBounds(m_stage);
        if (!r.isNull())
            region += placing.mapRect(r).toAlignedRect();
    }
    return region;
}

void AboveNativesLayer::refresh()
{
    const QRegion covered = coveredRegion();
    // An empty mask would mean no mask at all; hide the layer instead.
    setVisible(!covered.isEmpty());
    if (!covered.isEmpty()) {
        setMask(covered);
        raise();
    }
    update();
}

void AboveNativesLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setTransform(m_host->stageToNative());
    m_stage->render(painter, Stage::Layer::AboveNatives);
}

} // namespace platform

#include "moc_AboveNativesLayer.cpp"
