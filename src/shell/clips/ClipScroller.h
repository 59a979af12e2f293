#pragma once

#include "clips/Scroller.h"

#include "platform/display/DisplayObject.h"

// What the two clip scrollers share: the content moves behind a clipping
// mask by its travel (its extent less the mask's) × the bar's position /
// 100; the bar hides while there is no travel. A wheel turn over the
// content goes to the bar.
class ClipScroller : public Scroller {
    Q_OBJECT
public:
    ~ClipScroller() override;

    void reInit(platform::Event *event = nullptr) override;
    // Held within 0 and 100.
    void setPercentScroll(double nPerc) override;
    void destroy() override;

    platform::DisplayObject *content() const { return m_content; }
    platform::DisplayObject *mcMask() const { return m_mask; }
    double spazioMovimento = 0;

protected:
    ClipScroller(platform::DisplayObject *content, Scrollbar *sb, platform::DisplayObject *mask);
    // Joins content, mask and bar; the kinds call it once they can answer
    // below.
    void start();

    // The size and position along the scrolling axis.
    virtual double extent(const platform::DisplayObject *o) const = 0;
    virtual double position(const platform::DisplayObject *o) const = 0;
    virtual void moveTo(platform::DisplayObject *o, double at) = 0;

private:
    void apply(double percent);

    QPointer<platform::DisplayObject> m_content;
    QPointer<platform::DisplayObject> m_mask;
};
