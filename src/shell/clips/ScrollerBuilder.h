#pragma once

#include <utility>

namespace platform {
class DisplayContainer;
class DisplayObject;
} // namespace platform

class Scrollbar;
class Scroller;
class TextScrollerHorizontal;
class TextScrollerVertical;
class ClipScrollerHorizontal;
class ClipScrollerVertical;

// Builds the kit's scrollers from a container whose parts are found by
// name: the text "txtToScroll" or the content "mcToScroll" with its mask
// "mcMask", under the bar clips "mcScrollbarV" and "mcScrollbarH". A
// missing part writes an error line and gives nothing.
class ScrollerBuilder {
public:
    // On "txtToScroll": makeScrollableText; on "mcToScroll":
    // makeScrollableClip; else an error line and a pair of nulls.
    static std::pair<Scroller *, Scroller *> makeScrollable(platform::DisplayContainer *xClip);
    static std::pair<TextScrollerVertical *, TextScrollerHorizontal *>
    makeScrollableText(platform::DisplayContainer *xClip);
    static std::pair<ClipScrollerVertical *, ClipScrollerHorizontal *>
    makeScrollableClip(platform::DisplayContainer *xClip);
    // Without bar and mask the content is xClip's "mcToScroll" and the mask
    // its "mcMask"; otherwise xClip is the content. A null bar is xClip's
    // "mcScrollbarV" ("mcScrollbarH").
    static ClipScrollerVertical *makeScrollableClipVertical(platform::DisplayContainer *xClip,
                                                            platform::DisplayContainer *xScrollbar = nullptr,
                                                            platform::DisplayObject *xMask = nullptr);
    static ClipScrollerVertical *makeScrollableClipVertical(platform::DisplayContainer *xClip, Scrollbar *xScrollbar,
                                                            platform::DisplayObject *xMask = nullptr);
    static ClipScrollerHorizontal *makeScrollableClipHorizontal(platform::DisplayContainer *xClip,
                                                                platform::DisplayContainer *xScrollbar = nullptr,
                                                                platform::DisplayObject *xMask = nullptr);
    static ClipScrollerHorizontal *makeScrollableClipHorizontal(platform::DisplayContainer *xClip,
                                                                Scrollbar *xScrollbar,
                                                                platform::DisplayObject *xMask = nullptr);
    // The text field is xClip when it is one, else its "txtToScroll".
    static TextScrollerVertical *makeScrollableTextVertical(platform::DisplayObject *xClip,
                                                            platform::DisplayContainer *xScrollbar = nullptr);
    static TextScrollerVertical *makeScrollableTextVertical(platform::DisplayObject *xClip, Scrollbar *xScrollbar);
    // The mask is ignored.
    static TextScrollerHorizontal *makeScrollableTextHorizontal(platform::DisplayObject *xClip,
                                                                platform::DisplayContainer *xScrollbar = nullptr,
                                                                platform::DisplayObject *xMask = nullptr);
    static TextScrollerHorizontal *makeScrollableTextHorizontal(platform::DisplayObject *xClip, Scrollbar *xScrollbar,
                                                                platform::DisplayObject *xMask = nullptr);
};
