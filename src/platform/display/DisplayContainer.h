#pragma once

#include "platform/display/DisplayObject.h"

#include <QList>

namespace platform {

// A display object with ordered children, painted back to front. The
// container owns its children: adding one takes ownership (as its QObject
// parent), removing one hands it back to the caller.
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
    bool contains(const DisplayObject *object) const;
    const QList<DisplayObject *> &children() const { return m_children; }

    void paint(QPainter &painter) override;

private:
    friend class DisplayObject;
    void forgetChild(DisplayObject *child);
    QList<DisplayObject *> m_children;
};

} // namespace platform
