/*
 * Supplies the horizontal axis to the shared scroller: width as the extent, x as the position.
 */
#include "clips/ClipScrollerHorizontal.h"

#include "platform/display/DisplayObject.h"

ClipScrollerHorizontal::ClipScrollerHorizontal(platform::DisplayObject *content, Scrollbar *sb, platform::DisplayObject *mask)
    : ClipScroller(content, sb, mask)
{
    // Has to run in this constructor: during the base constructor the overrides below are not yet
    // reachable.
    start();
}

ClipScrollerHorizontal::~ClipScrollerHorizontal() = default;

double ClipScrollerHorizontal::extent(const platform::DisplayObject *o) const
{
    return o->width();
}

double ClipScrollerHorizontal::position(const platform::DisplayObject *o) const
{
    return o->x();
}

void ClipScrollerHorizontal::moveTo(platform::DisplayObject *o, double at)
{
    o->setX(at);
}
