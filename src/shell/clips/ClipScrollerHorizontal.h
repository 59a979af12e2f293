#pragma once

#include "clips/ClipScroller.h"

// Moves a content container across behind its mask under a scroll bar.
class ClipScrollerHorizontal : public ClipScroller {
    Q_OBJECT
public:
    ClipScrollerHorizontal(platform::DisplayObject *content, Scrollbar *sb, platform::DisplayObject *mask);
    ~ClipScrollerHorizontal() override;

protected:
    double extent(const platform::DisplayObject *o) const override;
    double position(const platform::DisplayObject *o) const override;
    void moveTo(platform::DisplayObject *o, double at) override;
};
