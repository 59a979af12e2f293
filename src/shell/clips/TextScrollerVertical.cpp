/*
 * Supplies the line-based scrolling that TextScroller works with; line numbers start at 1, which
 * is also the answer once the field is gone.
 */
#include "clips/TextScrollerVertical.h"

#include "platform/display/TextField.h"

TextScrollerVertical::TextScrollerVertical(platform::TextField *txt, Scrollbar *sb) : TextScroller(txt, sb)
{
    // Called here, not in the base constructor, where the overrides below are not yet in force.
    start();
}

TextScrollerVertical::~TextScrollerVertical() = default;

int TextScrollerVertical::firstShown() const
{
    return m_txt ? m_txt->scrollV() : 1;
}

int TextScrollerVertical::largestFirst() const
{
    return m_txt ? m_txt->maxScrollV() : 1;
}

void TextScrollerVertical::showFrom(int unit)
{
    if (m_txt)
        m_txt->setScrollV(unit);
}
