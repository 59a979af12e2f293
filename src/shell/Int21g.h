#pragma once

#include "platform/events/EventDispatcher.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace platform {
class DisplayContainer;
class DisplayObject;
class MovieClip;
} // namespace platform

// Display and button helpers over the display tree. The helpers that
// rearrange children swallow their own failures: a missing child or parent
// is no error for the caller. Button helpers do nothing for a null button.
class Int21g {
public:
    using Listener = platform::EventDispatcher::Listener;

    // Adds `child` again as the top child of `container` (of its own parent
    // when `container` is null).
    static void bringToTop(platform::DisplayContainer *container, platform::DisplayObject *child);
    // Moves `child` to the last index of `container`, when it is a child.
    static void bringToTop1(platform::DisplayContainer *container, platform::DisplayObject *child);
    // Removes `child` from `container` (from its own parent when null).
    // Returns it, now owned by the caller, or null when it was not there.
    static platform::DisplayObject *removeChild(platform::DisplayContainer *container, platform::DisplayObject *child);
    // Removes children from the top until `startFrom` are left; the removed
    // ones are destroyed.
    static void removeAllChilds(platform::DisplayContainer *container, int startFrom = 0);
    // Stops the clip's timeline and, depth first, those of its child clips.
    static void stopAllClips(platform::DisplayObject *clip);

    // A transparent picture of `container` scaled to width by height (below
    // 0: the container's own), from its origin; without `includeChilds` its
    // shown children are hidden for the drawing.
    static QImage getClipBitmapData(platform::DisplayObject *container, qreal width = -1, qreal height = -1,
                                    bool includeChilds = true);

    // Clears the container's drawing and fills one rectangle, with corners
    // rounded by an ellipse of curve by curve when curve > 0. The numbers
    // are cut to whole numbers toward zero. Returns the container.
    static platform::DisplayContainer *DrawEmptyContainer(platform::DisplayContainer *container, qreal x, qreal y,
                                                          qreal w, qreal h, quint32 colour = 0, qreal alpha = 0,
                                                          qreal curve = 0);
    static platform::DisplayContainer *GetEmptyContainer(qreal x, qreal y, qreal w, qreal h, quint32 colour = 0,
                                                         qreal alpha = 0, qreal curve = 0);
    static platform::MovieClip *GetEmptyClip(qreal x, qreal y, qreal w, qreal h, quint32 colour = 0,
                                             qreal alpha = 0, qreal curve = 0);

    // Buttons on plain clips: hand cursor, input, click (or press) listener,
    // frame label and opacity. A clip that implements IZorButton gets its
    // Enabled set instead of a label move; a label that the clip lacks sends
    // it to frame 1.
    static void ButtonDisable(platform::DisplayObject *button, const Listener &listener = {}, qreal alpha = 0.5,
                              const QString &label = QStringLiteral("_up"));
    static void ButtonEnable(platform::DisplayObject *button, const Listener &listener = {},
                             const QString &label = QStringLiteral("_up"), int priority = 0);
    static void ButtonDisableS(platform::DisplayObject *button, const Listener &listener = {}, qreal alpha = 0.5,
                               const QString &label = QStringLiteral("_up"));
    static void ButtonEnableS(platform::DisplayObject *button, const Listener &listener = {},
                              const QString &label = QStringLiteral("_up"), int priority = 0, bool useDown = false);
    static void SimpleButtonDisableS(platform::DisplayObject *button, const Listener &listener = {}, qreal alpha = 0.5);
    static void SimpleButtonEnableS(platform::DisplayObject *button, const Listener &listener = {},
                                    bool childrenTakeInput = false);

    // Four-state buttons: `button` is a QuarnButton or a clip, whose wrapper
    // is found or made (default flags).
    static void QuarnButtonDisable(QObject *button, const Listener &listener = {}, bool hide = false);
    static void QuarnButtonEnable(QObject *button, const Listener &listener = {});

    static void MoveTo(platform::DisplayObject *item, qreal x, qreal y);

    // Puts `clip` centred on an invisible layer that catches all input over
    // the container bounds, and the layer at their place in `container`.
    // Bounds default to (0, 0, width, height) of the clip and container.
    // Returns the layer (null without a clip or container).
    static platform::DisplayContainer *AddAsModal(platform::DisplayObject *clip, platform::DisplayContainer *container,
                                                  std::optional<QRectF> clipBounds = std::nullopt,
                                                  std::optional<QRectF> containerBounds = std::nullopt);
    // Removes the clip's modal layer from its parent and destroys it, clip
    // included.
    static void RemoveAsModal(platform::DisplayObject *clip);
    static void BringToTopAsModal(platform::DisplayObject *clip);
};
