/*
 * Turns the stage's aboveNatives() child into two masks, one for what shows and one for what takes
 * the pointer. Each Stage::changed runs refresh(), which works out both areas, masks or hides the
 * two widgets to match and asks for a repaint. The picture's paint event is caught in
 * eventFilter(), where the stage renders that layer. Both widgets must keep one geometry, since
 * masks and painting share the stageToNative() mapping.
 */
#include "platform/host/AboveNativesLayer.h"

#include "platform/display/Stage.h"
#include "platform/host/Host.h"

#include <QEvent>
#include <QPainter>

namespace platform {

// The picture is a sibling, not a child: Qt would clip a child to this widget's smaller input mask
// and hide it along with this widget.
AboveNativesLayer::AboveNativesLayer(Stage *stage, const Host *host, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_host(host), m_picture(new QWidget(parent))
{
    for (QWidget *w : {static_cast<QWidget *>(this), m_picture.data()}) {
        w->setAttribute(Qt::WA_TranslucentBackground);
        w->setAttribute(Qt::WA_NoSystemBackground);
        w->setFocusPolicy(Qt::NoFocus);
    }
    setMouseTracking(true);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->installEventFilter(this);
    connect(stage, &Stage::changed, this, &AboveNativesLayer::refresh);
    refresh();
}

AboveNativesLayer::~AboveNativesLayer()
{
    // The pointer is null if the parent deleted the picture first, and deleting null does nothing.
    delete m_picture.data();
}

QRegion AboveNativesLayer::toWidget(const QRectF &r) const
{
    // Rounds outwards, so partly covered edge pixels stay in the mask: at scale 0.5, stage x 3 to
    // 10 maps to 1.5 to 5 and becomes 1 to 5.
    return r.isNull() ? QRegion() : QRegion(m_host->stageToNative().mapRect(r).toAlignedRect());
}

QRegion AboveNativesLayer::coveredRegion() const
{
    QRegion region;
    auto *layer = qobject_cast<DisplayContainer *>(m_stage->aboveNatives());
    if (!layer || layer->displayParent() != m_stage || !layer->isVisible())
        return region;
    for (DisplayObject *child : layer->children()) {
        if (child->isVisible() && !child->isMask())
            region += toWidget(child->getBounds(m_stage));
    }
    return region;
}

QRegion AboveNativesLayer::inputRegion() const
{
    QRegion region;
    auto *layer = qobject_cast<DisplayContainer *>(m_stage->aboveNatives());
    if (!layer || layer->displayParent() != m_stage || !layer->isVisible() || !layer->mouseChildren())
        return region;
    for (DisplayObject *child : layer->children())
        region += takesPointer(child);
    // Keeps the input area within the picture's, so refresh() never shows this widget while the
    // picture is hidden.
    return region & coveredRegion();
}

// As the stage's hit test sees it: a container that takes input takes it
// over all it shows; one that does not passes it to its interactive parts;
// other objects take it when they are interactive and enabled.
QRegion AboveNativesLayer::takesPointer(const DisplayObject *object) const
{
    if (!object->isVisible() || object->isMask())
        return {};
    const auto *container = qobject_cast<const DisplayContainer *>(object);
    if (container && !container->mouseEnabled()) {
        QRegion region;
        // With mouseChildren() off as well, the region stays empty and the whole container lets
        // the pointer through.
        if (container->mouseChildren()) {
            for (const DisplayObject *child : container->children())
                region += takesPointer(child);
        }
        return region;
    }
    if (container || (object->isInteractive() && object->mouseEnabled()))
        return toWidget(object->getBounds(m_stage));
    return {};
}

void AboveNativesLayer::refresh()
{
    m_picture->setGeometry(geometry());
    const QRegion covered = coveredRegion();
    // An empty mask would mean no mask at all; hide the widget instead.
    m_picture->setVisible(!covered.isEmpty());
    if (!covered.isEmpty()) {
        m_picture->setMask(covered);
        m_picture->raise();
    }
    m_picture->update();
    const QRegion input = inputRegion();
    setVisible(!input.isEmpty());
    if (!input.isEmpty()) {
        setMask(input);
        // Raised after the picture, so this widget ends up above it.
        raise();
    }
}

bool AboveNativesLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_picture || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    QPainter painter(m_picture);
    painter.setTransform(m_host->stageToNative());
    m_stage->render(painter, Stage::Layer::AboveNatives);
    // Returning true keeps the event from the picture's own handler.
    return true;
}

void AboveNativesLayer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    m_picture->setGeometry(geometry());
}

void AboveNativesLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(geometry());
}

} // namespace platform

#include "moc_AboveNativesLayer.cpp"
