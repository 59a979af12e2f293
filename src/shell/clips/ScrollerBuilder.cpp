/*
 * Turns named children of a container, or parts passed in directly, into scrollers tied to scroll
 * bars. The pair builders look up both bars and make one scroller for each bar they find. The
 * single-direction builders go through two templates, which settle content, mask and bar in that
 * order. Parts are checked before a scroller is constructed, and the first missing one is logged
 * and gives null. A bar clip gets a new Scrollbar, whereas a Scrollbar passed in is used as it is.
 */
#include "clips/ScrollerBuilder.h"

#include "TraceLog.h"
#include "clips/ClipScrollerHorizontal.h"
#include "clips/ClipScrollerVertical.h"
#include "clips/Scrollbar.h"
#include "clips/TextScrollerHorizontal.h"
#include "clips/TextScrollerVertical.h"

#include "platform/display/TextField.h"

#include <initializer_list>
#include <utility>

using platform::DisplayContainer;
using platform::DisplayObject;

namespace {
// The error lines of the builders.
const QString NO_TEXT = QStringLiteral("Il clip passato alla funzione makeScrollable non contiene \"txtToScroll\".");
const QString NO_CONTENT = QStringLiteral("Il clip passato alla funzione makeScrollable non contiene \"mcToScroll\".");
const QString NO_MASK = QStringLiteral("Il clip passato alla funzione makeScrollableClip non contiene \"mcMask\".");
// The text builders report a missing bar with this line too.
const QString NO_BAR = QStringLiteral(
    "Il clip passato alla funzione makeScrollableClip non contiene ne' \"mcScrollbarV\" ne' \"mcScrollbarH\".");

const QString BAR_V = QStringLiteral("mcScrollbarV");
const QString BAR_H = QStringLiteral("mcScrollbarH");

// A child of another type counts as missing, because the cast gives null for it just as for an
// absent name.
DisplayContainer *namedContainer(DisplayContainer *parent, const QString &name)
{
    return parent ? qobject_cast<DisplayContainer *>(parent->childByName(name)) : nullptr;
}

// The content and mask of a clip builder: xClip's "mcToScroll" and
// "mcMask" when neither bar nor mask is given, else xClip and xMask.
std::pair<DisplayObject *, DisplayObject *> contentAndMask(DisplayContainer *xClip, bool barGiven, DisplayObject *xMask)
{
    // A bar or a mask alone is enough to make xClip itself the content. With a bar but no mask,
    // the mask stays null and the caller reports it; with a mask but no bar, the bar is still
    // looked for inside xClip.
    if (!barGiven && !xMask && xClip)
        return {xClip->childByName(QStringLiteral("mcToScroll")), xClip->childByName(QStringLiteral("mcMask"))};
    return {xClip, xMask};
}

// Accepts the field itself or a container around it. Null goes through both casts and comes out as
// null, so callers need no check of their own.
platform::TextField *textOf(DisplayObject *xClip)
{
    if (auto *txt = qobject_cast<platform::TextField *>(xClip))
        return txt;
    auto *c = qobject_cast<DisplayContainer *>(xClip);
    return c ? qobject_cast<platform::TextField *>(c->childByName(QStringLiteral("txtToScroll"))) : nullptr;
}

// Whether a builder has all its parts; writes the error line of the first
// missing one.
bool hasParts(std::initializer_list<std::pair<const void *, const QString *>> parts)
{
    // The order of the list decides which line is written when several parts are missing, so
    // content comes before mask and mask before bar. Parts are passed as plain addresses because
    // their types differ and just their presence matters.
    for (const auto &[part, missing] : parts) {
        if (!part) {
            TraceLog::error(*missing);
            return false;
        }
    }
    return true;
}

// The bar of a builder: the one given, else a custom bar over `barClip`, or
// over xClip's child `barName` when no clip is given either.
Scrollbar *barFor(Scrollbar *given, DisplayContainer *barClip, DisplayObject *xClip, const QString &barName)
{
    // A ready Scrollbar wins over a clip, and a clip wins over the named child. Null comes back
    // when none of the three exists.
    if (given)
        return given;
    if (!barClip) {
        if (auto *c = qobject_cast<DisplayContainer *>(xClip))
            barClip = qobject_cast<DisplayContainer *>(c->childByName(barName));
    }
    return barClip ? new Scrollbar(barClip) : nullptr;
}

// S needs a constructor taking content, bar and mask. At most one of `given` and `barClip` is set
// by the callers below.
template <class S>
S *clipScroller(DisplayContainer *xClip, Scrollbar *given, DisplayContainer *barClip, DisplayObject *xMask,
                const QString &barName)
{
    const auto [content, mask] = contentAndMask(xClip, given || barClip, xMask);
    // The bar waits for content and mask, so a call that is going to fail does not leave a new
    // Scrollbar behind on the bar clip. The null bar this produces is not what gets logged, since
    // the missing content or mask stands earlier in the list.
    Scrollbar *bar = content && mask ? barFor(given, barClip, xClip, barName) : nullptr;
    return hasParts({{content, &NO_CONTENT}, {mask, &NO_MASK}, {bar, &NO_BAR}}) ? new S(content, bar, mask) : nullptr;
}

template <class S>
S *textScroller(DisplayObject *xClip, Scrollbar *given, DisplayContainer *barClip, const QString &barName)
{
    // The field is found first for the same reason: without it no Scrollbar is created. When xClip
    // is itself the field, it may have no child bar, and the bar then has to be passed in.
    platform::TextField *txt = textOf(xClip);
    Scrollbar *bar = txt ? barFor(given, barClip, xClip, barName) : nullptr;
    return hasParts({{txt, &NO_TEXT}, {bar, &NO_BAR}}) ? new S(txt, bar) : nullptr;
}
} // namespace

// Text wins when a clip holds both kinds of content. The typed pairs convert to a pair of base
// pointers, which needs the full scroller classes included above.
std::pair<Scroller *, Scroller *> ScrollerBuilder::makeScrollable(DisplayContainer *xClip)
{
    if (xClip && qobject_cast<platform::TextField *>(xClip->childByName(QStringLiteral("txtToScroll"))))
        return makeScrollableText(xClip);
    if (xClip && xClip->childByName(QStringLiteral("mcToScroll")))
        return makeScrollableClip(xClip);
    TraceLog::error(
        QStringLiteral("Il clip passato alla funzione makeScrollable non contiene \"txtToScroll\" o \"mcToScroll\"."));
    return {nullptr, nullptr};
}

std::pair<TextScrollerVertical *, TextScrollerHorizontal *> ScrollerBuilder::makeScrollableText(DisplayContainer *xClip)
{
    auto *txt =
        xClip ? qobject_cast<platform::TextField *>(xClip->childByName(QStringLiteral("txtToScroll"))) : nullptr;
    DisplayContainer *v = namedContainer(xClip, BAR_V);
    DisplayContainer *h = namedContainer(xClip, BAR_H);
    // One bar is enough: `v ? v : h` is null just when both are absent.
    if (!hasParts({{txt, &NO_TEXT}, {v ? v : h, &NO_BAR}}))
        return {nullptr, nullptr};
    // First is vertical and second horizontal, and either may be null on success. With both bars,
    // two independent scrollers share the one field, each with its own Scrollbar.
    return {v ? new TextScrollerVertical(txt, new Scrollbar(v)) : nullptr,
            h ? new TextScrollerHorizontal(txt, new Scrollbar(h)) : nullptr};
}

std::pair<ClipScrollerVertical *, ClipScrollerHorizontal *> ScrollerBuilder::makeScrollableClip(DisplayContainer *xClip)
{
    DisplayObject *content = xClip ? xClip->childByName(QStringLiteral("mcToScroll")) : nullptr;
    DisplayObject *mask = xClip ? xClip->childByName(QStringLiteral("mcMask")) : nullptr;
    DisplayContainer *v = namedContainer(xClip, BAR_V);
    DisplayContainer *h = namedContainer(xClip, BAR_H);
    // Nothing has been created up to here, so a failed check has nothing to undo.
    if (!hasParts({{content, &NO_CONTENT}, {mask, &NO_MASK}, {v ? v : h, &NO_BAR}}))
        return {nullptr, nullptr};
    return {v ? new ClipScrollerVertical(content, new Scrollbar(v), mask) : nullptr,
            h ? new ClipScrollerHorizontal(content, new Scrollbar(h), mask) : nullptr};
}

// A bare nullptr as second argument would fit this overload and the next equally well, so callers
// leave it out or pass a typed pointer.
ClipScrollerVertical *ScrollerBuilder::makeScrollableClipVertical(DisplayContainer *xClip, DisplayContainer *xScrollbar,
                                                                  DisplayObject *xMask)
{
    return clipScroller<ClipScrollerVertical>(xClip, nullptr, xScrollbar, xMask, BAR_V);
}

// A null Scrollbar here behaves like no bar at all, and the lookup falls back to the child of
// xClip.
ClipScrollerVertical *ScrollerBuilder::makeScrollableClipVertical(DisplayContainer *xClip, Scrollbar *xScrollbar,
                                                                  DisplayObject *xMask)
{
    return clipScroller<ClipScrollerVertical>(xClip, xScrollbar, nullptr, xMask, BAR_V);
}

ClipScrollerHorizontal *ScrollerBuilder::makeScrollableClipHorizontal(DisplayContainer *xClip,
                                                                      DisplayContainer *xScrollbar,
                                                                      DisplayObject *xMask)
{
    return clipScroller<ClipScrollerHorizontal>(xClip, nullptr, xScrollbar, xMask, BAR_H);
}

ClipScrollerHorizontal *ScrollerBuilder::makeScrollableClipHorizontal(DisplayContainer *xClip, Scrollbar *xScrollbar,
                                                                      DisplayObject *xMask)
{
    return clipScroller<ClipScrollerHorizontal>(xClip, xScrollbar, nullptr, xMask, BAR_H);
}

TextScrollerVertical *ScrollerBuilder::makeScrollableTextVertical(DisplayObject *xClip, DisplayContainer *xScrollbar)
{
    return textScroller<TextScrollerVertical>(xClip, nullptr, xScrollbar, BAR_V);
}

TextScrollerVertical *ScrollerBuilder::makeScrollableTextVertical(DisplayObject *xClip, Scrollbar *xScrollbar)
{
    return textScroller<TextScrollerVertical>(xClip, xScrollbar, nullptr, BAR_V);
}

TextScrollerHorizontal *ScrollerBuilder::makeScrollableTextHorizontal(DisplayObject *xClip,
                                                                      DisplayContainer *xScrollbar, DisplayObject *)
{
    return textScroller<TextScrollerHorizontal>(xClip, nullptr, xScrollbar, BAR_H);
}

TextScrollerHorizontal *ScrollerBuilder::makeScrollableTextHorizontal(DisplayObject *xClip, Scrollbar *xScrollbar,
                                                                      DisplayObject *)
{
    return textScroller<TextScrollerHorizontal>(xClip, xScrollbar, nullptr, BAR_H);
}
