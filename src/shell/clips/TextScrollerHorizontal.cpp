/*
 * Supplies the horizontal offset and its maximum to the shared text scrolling. Joining happens in
 * this constructor, where the overrides are already in effect; a vanished field reads as 0.
 */
#include "clips/TextScrollerHorizontal.h"

#include "platform/display/TextField.h"

TextScrollerHorizontal::TextScrollerHorizontal(platform::TextField *txt, Scrollbar *sb) : TextScroller(txt, sb)
{
    start();
}

TextScrollerHorizontal::~TextScrollerHorizontal() = default;

int TextScrollerHorizontal::firstShown() const
{
    return m_txt ? m_txt->scrollH() : 0;
}

int TextScrollerHorizontal::largestFirst() const
{
    return m_txt ? m_txt->maxScrollH() : 0;
}

void TextScrollerHorizontal::showFrom(int unit)
{
    if (m_txt)
        m_txt->setScrollH(unit);
}
