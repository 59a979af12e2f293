/*
 * Keeps a content's offset and a scroll bar's percentage in step. A change on the bar arrives as
 * an event on the bar's clip and moves the content; setPercentScroll() moves the content first and
 * then the bar. The travel is measured in reInit(), which has to run again when content or mask
 * change size.
 */
#include "clips/ClipScroller.h"

#include "clips/Scrollbar.h"
#include "events/ScrollbarEvent.h"

#include "platform/display/DisplayContainer.h"
#include "platform/events/MouseEvent.h"

#include <algorithm>
#include <cmath>

ClipScroller::ClipScroller(platform::DisplayObject *content, Scrollbar *sb, platform::DisplayObject *mask)
    : Scroller(sb, content), m_content(content), m_mask(mask)
{
}

ClipScroller::~ClipScroller() = default;

void ClipScroller::start()
{
    if (!m_content->mask())
        m_content->setMask(m_mask);
    if (m_sb && m_sb->getMc())
        m_sb->getMc()->addEventListener(ScrollbarEvent::SCROLL_CHANGED, this, [this](platform::Event &) {
            if (m_sb)
                apply(m_sb->getScrollPercent());
        });
    m_content->addEventListener(platform::MouseEvent::MOUSE_WHEEL, this, [this](platform::Event &e) {
        if (m_sb)
            m_sb->wheel(static_cast<platform::MouseEvent &>(e).delta());
    });
    reInit();
}

void ClipScroller::reInit(platform::Event *)
{
    if (!m_sb || !m_content || !m_mask)
        return;
    // Content 500 and mask 200 give a travel of 300; content standing at -150 is then at 50
    // percent.
    spazioMovimento = extent(m_content) - extent(m_mask);
    m_sb->setScrollIncrementPercent(extent(m_content));
    // Comes before setScrollPercent(), because a disabled bar neither places its thumb nor sends
    // its event.
    m_sb->enable(spazioMovimento > 0);
    const double at = std::abs(position(m_content) * 100 / spazioMovimento);
    m_sb->setScrollPercent(std::isfinite(at) ? at : 0);
}

void ClipScroller::setPercentScroll(double nPerc)
{
    const double percent = std::clamp(nPerc, 0.0, 100.0);
    // Applied directly as well, since a disabled bar would send no event to move the content.
    apply(percent);
    if (m_sb)
        m_sb->setScrollPercent(percent);
}

void ClipScroller::destroy()
{
    if (m_sb && m_sb->getMc())
        m_sb->getMc()->removeEventListenersOf(this);
    if (m_content)
        m_content->removeEventListenersOf(this);
}

void ClipScroller::apply(double percent)
{
    if (!m_content)
        return;
    moveTo(m_content, -spazioMovimento * percent / 100);
    contentPercentPosition = percent;
}
