#pragma once

#include "clips/ClipScroller.h"

// Moves a content container down behind its mask under a scroll bar.
class ClipScrollerVertical : public ClipScroller {
    Q_OBJECT
public:
    ClipScrollerVertical(platform::DisplayObject *content, Scrollbar *sb, platform::DisplayObject *mask);
    ~ClipScrollerVertical() override;

protected:
    double extent(const platform::DisplayObject *o) const override;
    double position(const platform::DisplayObject *o) const override;
    void moveTo(platform::DisplayObject *o, double at) override;
};
