#pragma once

#include "clips/TextScroller.h"

// Scrolls a text field by lines under a scroll bar: the first shown line
// is the largest first line × the bar's position / 100.
class TextScrollerVertical : public TextScroller {
    Q_OBJECT
public:
    TextScrollerVertical(platform::TextField *txt, Scrollbar *sb);
    ~TextScrollerVertical() override;

protected:
    int firstShown() const override;
    int largestFirst() const override;
    void showFrom(int unit) override;
};
