/*
 * Keeps an ordered list of child display objects, the last one on top, and carries painting,
 * measuring and hit testing down through them. The list and each child's m_parent must agree, so
 * they are changed together, while addChildAt and removeChild also move the QObject ownership.
 * Painting starts with the container's own drawing and goes up through the children; the search
 * for a pointer target runs the other way. On the way down, points are mapped into a child's space
 * by the inverse of its transform.
 */
#include "platform/display/DisplayContainer.h"

#include <QPainter>
#include <QPointer>

namespace platform {

DisplayContainer::DisplayContainer(QObject *parent) : DisplayObject(parent) {}

DisplayContainer::~DisplayContainer()
{
    // Children are QObject children and die with us; detach them first so
    // their destructors do not reach back into a half-destroyed container.
    for (DisplayObject *child : std::as_const(m_children))
        child->m_parent = nullptr;
    m_children.clear();
}

DisplayObject *DisplayContainer::addChild(DisplayObject *child)
{
    // A child that is already here is taken out before it is inserted again, so its last place is
    // one lower: with three children, index 2.
    return addChildAt(child, numChildren() - (child && child->m_parent == this ? 1 : 0));
}

DisplayObject *DisplayContainer::addChildAt(DisplayObject *child, int index)
{
    if (!child || child == this)
        return child;
    // Asked before the old parent lets go, so that a move within the stage sends no
    // ADDED_TO_STAGE.
    const bool wasOnStage = child->stage() != nullptr;
    if (child->m_parent)
        child->m_parent->forgetChild(child);
    // Clamped after the removal, which may have shortened this very list: in A, B, C, moving A to
    // index 3 clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, numChildren());
    m_children.insert(index, child);
    child->m_parent = this;
    child->setParent(this);
    invalidate();
    if (!wasOnStage && child->stage())
        notifySubtree(child, ADDED_TO_STAGE);
    return child;
}

DisplayObject *DisplayContainer::removeChild(DisplayObject *child)
{
    if (!child || child->m_parent != this)
        return nullptr;
    const bool wasOnStage = child->stage() != nullptr;
    forgetChild(child);
    child->setParent(nullptr);
    // Sent once the child is detached, so listeners already find it without a display parent.
    if (wasOnStage)
        notifySubtree(child, REMOVED_FROM_STAGE);
    return child;
}

void DisplayContainer::notifySubtree(DisplayObject *object, const QString &type)
{
    // Listeners may take the object apart; guard every step.
    const QPointer<DisplayObject> guard = object;
    Event e(type);
    object->dispatchEvent(e);
    auto *container = qobject_cast<DisplayContainer *>(guard.data());
    if (!container)
        return;
    // A listener may change m_children during the loop, so it runs over a copy. A child deleted by
    // then reads as null; one merely removed is still told.
    const QList<QPointer<DisplayObject>> children(container->m_children.begin(), container->m_children.end());
    for (const QPointer<DisplayObject> &child : children) {
        if (child)
            notifySubtree(child, type);
    }
}

DisplayObject *DisplayContainer::removeChildAt(int index)
{
    // An index out of range becomes null in childAt, and removeChild answers null with null.
    return removeChild(childAt(index));
}

DisplayObject *DisplayContainer::childAt(int index) const
{
    return index >= 0 && index < numChildren() ? m_children.at(index) : nullptr;
}

int DisplayContainer::childIndex(const DisplayObject *child) const
{
    return int(m_children.indexOf(const_cast<DisplayObject *>(child)));
}

DisplayObject *DisplayContainer::childByName(const QString &name) const
{
    for (DisplayObject *child : m_children) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

bool DisplayContainer::contains(const DisplayObject *object) const
{
    // Walking up from the object makes a container contain itself, and a null object is in none.
    for (const DisplayObject *o = object; o; o = o->displayParent()) {
        if (o == this)
            return true;
    }
    return false;
}

// Cuts the display link only: the QObject parent stays, so the caller has to set it.
void DisplayContainer::forgetChild(DisplayObject *child)
{
    m_children.removeOne(child);
    child->m_parent = nullptr;
    invalidate();
}

Graphics &DisplayContainer::graphics()
{
    // Made on first request, so the other methods must allow for a null m_graphics.
    if (!m_graphics)
        m_graphics = std::make_unique<Graphics>([this] { invalidate(); });
    return *m_graphics;
}

namespace {
// Whether a point in the child's space falls outside the child's mask.
bool outsideMask(const DisplayObject *child, const QPointF &p)
{
    if (!child->mask())
        return false;
    return !child->maskArea().contains(p);
}

bool toChildSpace(const DisplayObject *child, const QPointF &p, QPointF *out)
{
    // A child scaled to zero has no inverse; `out` is then left alone and the callers skip the
    // child.
    bool invertible = false;
    const QTransform inverse = child->localTransform().inverted(&invertible);
    if (invertible)
        *out = inverse.map(p);
    return invertible;
}
} // namespace

DisplayObject *DisplayContainer::pointerTargetAt(const QPointF &local) const
{
    // The topmost child is painted last, so it is asked first.
    for (qsizetype i = m_children.size() - 1; i >= 0; --i) {
        DisplayObject *child = m_children.at(i);
        QPointF p;
        if (!child->isVisible() || child->isMask() || !toChildSpace(child, local, &p) || outsideMask(child, p))
            continue;
        if (m_mouseChildren && child->isInteractive()) {
            if (auto *container = qobject_cast<DisplayContainer *>(child)) {
                if (DisplayObject *target = container->pointerTargetAt(p))
                    return target;
            } else if (child->mouseEnabled() && child->hitsShape(p)) {
                return child;
            }
            // An interactive child that yields no target does not block the point; the search goes
            // on with the siblings below.
            continue;
        }
        // Reached for plain pictures and shapes, and for every child when m_mouseChildren is off:
        // the hit then counts for this container.
        if (mouseEnabled() && child->hitsShape(p))
            return const_cast<DisplayContainer *>(this);
    }
    if (mouseEnabled() && m_graphics && m_graphics->contains(local))
        return const_cast<DisplayContainer *>(this);
    return nullptr;
}

QRectF DisplayContainer::boundsThrough(const QTransform &toTarget) const
{
    QRectF out;
    if (m_graphics && !m_graphics->isEmpty())
        out = toTarget.mapRect(m_graphics->bounds());
    for (const DisplayObject *child : m_children) {
        if (child->isMask())
            continue;
        // The left transform applies first: a child moved by 10, in a container whose target is
        // shifted by 100, has its origin at 110.
        const QTransform toChildTarget = child->localTransform() * toTarget;
        QRectF r = child->boundsThrough(toChildTarget);
        // The mask area is in the child's space, so it takes the same transform. A child wholly
        // outside its mask gives a null rectangle and adds nothing.
        if (child->mask() && !r.isNull())
            r = r.intersected(toChildTarget.mapRect(child->maskArea()));
        if (!r.isNull())
            out = out.isNull() ? r : out.united(r);
    }
    return out;
}

bool DisplayContainer::hitsShape(const QPointF &local) const
{
    if (m_graphics && m_graphics->contains(local))
        return true;
    for (const DisplayObject *child : m_children) {
        QPointF p;
        if (child->isVisible() && !child->isMask() && toChildSpace(child, local, &p) && !outsideMask(child, p) &&
            child->hitsShape(p))
            return true;
    }
    return false;
}

void DisplayContainer::paint(QPainter &painter)
{
    if (m_graphics)
        m_graphics->paint(painter);
    for (DisplayObject *child : std::as_const(m_children)) {
        if (!child->isVisible() || child->alpha() <= 0 || child->isMask() || !paintsChild(child))
            continue;
        // Saved and restored around each child, so that its transform, clip and opacity do not
        // leak into the next sibling.
        painter.save();
        painter.setTransform(child->localTransform(), true);
        // Set after the transform, as the area is in the child's space; intersecting keeps the
        // clips of outer masks in force.
        if (child->mask())
            painter.setClipRect(child->maskArea(), Qt::IntersectClip);
        // Opacity multiplies down the tree: 0.5 inside 0.5 paints at 0.25.
        painter.setOpacity(painter.opacity() * child->alpha());
        child->paintWithEffects(painter);
        painter.restore();
    }
}

} // namespace platform

#include "moc_DisplayContainer.cpp"
