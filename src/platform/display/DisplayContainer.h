#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

#include <QList>

#include <memory>

namespace platform {

// A display object with its own vector drawing (below its children) and
// ordered children, painted back to front. The container owns its children:
// adding one takes ownership (as its QObject parent), removing one hands it
// back to the caller.
class DisplayContainer : public DisplayObject {
    Q_OBJECT
public:
    explicit DisplayContainer(QObject *parent = nullptr);
    ~DisplayContainer() override;

    DisplayObject *addChild(DisplayObject *child);
    DisplayObject *addChildAt(DisplayObject *child, int index);
    // Returns the child, now owned by the caller; null when not a child.
    DisplayObject *removeChild(DisplayObject *child);
    DisplayObject *removeChildAt(int index);

    int numChildren() const { return int(m_children.size()); }
    DisplayObject *childAt(int index) const;
    int childIndex(const DisplayObject *child) const;
    // The first direct child with that name; null when none has it.
    DisplayObject *childByName(const QString &name) const;
    bool contains(const DisplayObject *object) const;
    const QList<DisplayObject *> &children() const { return m_children; }

    // The container's own drawing, under its children.
    Graphics &graphics();

    // Whether children can be pointer targets; when off, hits anywhere in
    // the subtree go to this container.
    bool mouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool on) { m_mouseChildren = on; }
    bool isInteractive() const override { return true; }

    // The object that receives pointer input at a point in this
    // container's space, or null when the point is on nothing that takes it.
    DisplayObject *pointerTargetAt(const QPointF &local) const;

    void paint(QPainter &painter) override;
    QRectF boundsThrough(const QTransform &toTarget) const override;
    bool hitsShape(const QPointF &local) const override;

protected:
    // Whether paint() draws this child; all of them unless a kind says not.
    virtual bool paintsChild(const DisplayObject *) const { return true; }

private:
    friend class DisplayObject;
    // Sends `type` (REMOVED_FROM_STAGE or ADDED_TO_STAGE) to the object and
    // each of its descendants.
    static void notifySubtree(DisplayObject *object, const QString &type);
    void forgetChild(DisplayObject *child);
    QList<DisplayObject *> m_children;
    std::unique_ptr<Graphics> m_graphics;
    bool m_mouseChildren = true;
};

} // namespace platform
