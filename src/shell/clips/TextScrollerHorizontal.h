#pragma once

#include "clips/TextScroller.h"

// Scrolls a text field across by pixels under a scroll bar: the horizontal
// offset is the largest offset × the bar's position / 100.
class TextScrollerHorizontal : public TextScroller {
    Q_OBJECT
public:
    TextScrollerHorizontal(platform::TextField *txt, Scrollbar *sb);
    ~TextScrollerHorizontal() override;

protected:
    int firstShown() const override;
    int largestFirst() const override;
    void showFrom(int unit) override;
};
