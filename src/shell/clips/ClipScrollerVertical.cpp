/*
 * Supplies the vertical axis to the shared scroller: height as the extent, y as the position.
 */
#include "clips/ClipScrollerVertical.h"

#include "platform/display/DisplayObject.h"

ClipScrollerVertical::ClipScrollerVertical(platform::DisplayObject *content, Scrollbar *sb, platform::DisplayObject *mask)
    : ClipScroller(content, sb, mask)
{
    // Measures through the overrides below, which virtual calls reach only once the base
    // constructor has finished.
    start();
}

ClipScrollerVertical::~ClipScrollerVertical() = default;

double ClipScrollerVertical::extent(const platform::DisplayObject *o) const
{
    return o->height();
}

double ClipScrollerVertical::position(const platform::DisplayObject *o) const
{
    return o->y();
}

void ClipScrollerVertical::moveTo(platform::DisplayObject *o, double at)
{
    o->setY(at);
}
