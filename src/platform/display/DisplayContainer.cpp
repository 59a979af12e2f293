#include "platform/display/DisplayContainer.h"

#include <QPainter>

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
    return addChildAt(child, numChildren() - (child && child->m_parent == this ? 1 : 0));
}

DisplayObject *DisplayContainer::addChildAt(DisplayObject *child, int index)
{
    if (!child || child == this)
        return child;
    if (child->m_parent)
        child->m_parent->forgetChild(child);
    index = std::clamp(index, 0, numChildren());
    m_children.insert(index, child);
    child->m_parent = this;
    child->setParent(this);
    invalidate();
    return child;
}

DisplayObject *DisplayContainer::removeChild(DisplayObject *child)
{
    if (!child || child->m_parent != this)
        return nullptr;
    forgetChild(child);
    child->setParent(nullptr);
    return child;
}

DisplayObject *DisplayContainer::removeChildAt(int index)
{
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

bool DisplayContainer::contains(const DisplayObject *object) const
{
    for (const DisplayObject *o = object; o; o = o->displayParent()) {
        if (o == this)
            return true;
    }
    return false;
}

void DisplayContainer::forgetChild(DisplayObject *child)
{
    m_children.removeOne(child);
    child->m_parent = nullptr;
    invalidate();
}

void DisplayContainer::paint(QPainter &painter)
{
    for (DisplayObject *child : std::as_const(m_children)) {
        if (!child->isVisible() || child->alpha() <= 0)
            continue;
        painter.save();
        painter.setTransform(child->localTransform(), true);
        painter.setOpacity(painter.opacity() * child->alpha());
        child->paint(painter);
        painter.restore();
    }
}

} // namespace platform
