/*
 * Keeps a text field's scroll offset and a bar's percentage in step, in both directions. Bar
 * changes arrive in onBarChanged and scroll the field; edits, and scrolling while the field has
 * the focus, go through followText to the bar. m_applying marks scrolling done from here, so that
 * onTextScrolled does not send it back to the bar.
 */
#include "clips/TextScroller.h"

#include "clips/Scrollbar.h"
#include "events/ScrollbarEvent.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/events/MouseEvent.h"

#include <cmath>

TextScroller::TextScroller(platform::TextField *txt, Scrollbar *sb) : Scroller(sb, txt), m_txt(txt) {}

TextScroller::~TextScroller() = default;

void TextScroller::start()
{
    // Done before the listeners are added, so this first scroll is not taken for the user's.
    showFrom(1);
    if (m_sb && m_sb->getMc())
        m_sb->getMc()->addEventListener(ScrollbarEvent::SCROLL_CHANGED, this, [this](platform::Event &) {
            onBarChanged();
        });
    m_txt->addEventListener(platform::TextField::CHANGE, this, [this](platform::Event &) { onTextChanged(); });
    m_txt->addEventListener(platform::TextField::SCROLL, this, [this](platform::Event &) { onTextScrolled(); });
    m_txt->addEventListener(platform::MouseEvent::MOUSE_DOWN, this, [this](platform::Event &) {
        m_following = true;
        m_hadFocus = hasFocus();
        watchPresses();
    });
    m_txt->addEventListener(platform::MouseEvent::MOUSE_WHEEL, this, [this](platform::Event &e) {
        if (m_sb)
            m_sb->wheel(static_cast<platform::MouseEvent &>(e).delta());
    });
    reInit();
}

void TextScroller::reInit(platform::Event *)
{
    if (!m_sb || !m_txt)
        return;
    const int largest = largestFirst();
    // The pixel step goes first, because the percent step is worked out from it: with 20 as the
    // largest unit, one step is 1 × 100 / 20 = 5 percent.
    m_sb->setScrollIncrementInPixel(1);
    m_sb->setScrollIncrementPercent(std::max(1, largest));
    m_sb->setWheelBonusIncrementPercent(0.5);
    m_sb->enable(largest > 1);
}

void TextScroller::setPercentScroll(double nPerc)
{
    if (!m_sb || !m_txt)
        return;
    m_applying = true;
    // A tiny allowance keeps steps of 100 / n from landing just short.
    showFrom(int(std::floor(largestFirst() * nPerc / 100 + 1e-9)));
    m_applying = false;
    contentPercentPosition = nPerc;
    m_sb->setScrollPercent(nPerc);
}

void TextScroller::destroy()
{
    if (m_pressStage && m_pressWatch)
        m_pressStage->removeEventListener(m_pressWatch);
    m_pressWatch = 0;
    if (m_sb && m_sb->getMc())
        m_sb->getMc()->removeEventListenersOf(this);
    if (m_txt)
        m_txt->removeEventListenersOf(this);
}

void TextScroller::onBarChanged()
{
    if (!m_sb || !m_txt)
        return;
    const double position = m_sb->getScrollPercent();
    m_applying = true;
    showFrom(int(std::floor(largestFirst() * position / 100 + 1e-9)));
    m_applying = false;
    contentPercentPosition = position;
}

void TextScroller::onTextScrolled()
{
    // Without the focus the thumb stays put, whatever scrolled the field.
    if (m_applying || !hasFocus())
        return;
    m_hadFocus = true;
    watchPresses();
    if (m_following)
        followText();
}

bool TextScroller::hasFocus() const
{
    return m_txt && m_txt->stage() && m_txt->stage()->focus() == m_txt;
}

void TextScroller::watchPresses()
{
    platform::Stage *s = m_txt ? m_txt->stage() : nullptr;
    // Called on every press and scroll, so a watch already on this stage is kept; a field moved to
    // another stage takes its watch along.
    if (!s || (s == m_pressStage && m_pressWatch))
        return;
    if (m_pressStage && m_pressWatch)
        m_pressStage->removeEventListener(m_pressWatch);
    m_pressStage = s;
    m_pressWatch = s->addEventListener(platform::MouseEvent::MOUSE_DOWN, this, [this](platform::Event &) { onPress(); });
}

// The surface has already moved the focus for this press.
void TextScroller::onPress()
{
    if (!m_txt || !m_pressStage)
        return;
    if (hasFocus()) {
        m_hadFocus = true;
        return;
    }
    // By now the field has lost the focus, so only this remembered flag tells that it had it
    // before the press.
    if (!m_hadFocus)
        return;
    m_following = false;
    // Another object holding the focus keeps it, and the field forgets its claim; with no focus at
    // all, the field takes it back.
    if (m_pressStage->focus())
        m_hadFocus = false;
    else
        m_pressStage->setFocus(m_txt);
}

void TextScroller::onTextChanged()
{
    reInit();
    followText();
}

void TextScroller::followText()
{
    if (!m_sb || !m_txt)
        return;
    const int first = firstShown();
    // Inverse of onBarChanged: unit 5 of 20 gives 25 percent, which leads back to unit 5. Unit 1
    // counts as 0, so the thumb rests at the very top.
    m_sb->setScrollPercent(first <= 1 ? 0 : first * 100.0 / std::max(1, largestFirst()));
}
