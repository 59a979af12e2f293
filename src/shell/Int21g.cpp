/*
 * Helpers for the display tree: they reorder, remove and stop clips, draw plain boxes, take
 * pictures of clips, switch buttons on and off, and centre a clip on a modal layer. A null clip or
 * button is accepted throughout and makes the call do nothing or return an empty result. The
 * button functions work in pairs: the disabling call removes a listener by value, so it needs the
 * same one that was given when enabling. No state is kept here; it lives in the clips and, for the
 * Quarn pair, in a wrapper found again from the clip.
 */
#include "Int21g.h"

#include "nui/QuarnButton.h"
#include "ui/IZorButton.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

#include <cmath>

using platform::DisplayContainer;
using platform::DisplayObject;
using platform::MouseEvent;
using platform::MovieClip;

namespace {
enum class Move { Play, Stop };

// Moves the clip to `label` (frame 1 when it lacks it), or sets Enabled on
// a clip that draws its own states.
void moveToLabel(DisplayObject *button, const QString &label, Move move, bool enabled)
{
    // Tested before MovieClip, so a button that is both gets its flag set and its frames are left
    // alone.
    if (auto *zor = dynamic_cast<IZorButton *>(button)) {
        zor->setEnabled(enabled);
        return;
    }
    auto *clip = qobject_cast<MovieClip *>(button);
    if (!clip)
        return;
    if (move == Move::Play) {
        if (!clip->gotoAndPlay(label))
            clip->gotoAndPlay(1);
    } else if (!clip->gotoAndStop(label)) {
        clip->gotoAndStop(1);
    }
}

void setHand(DisplayObject *button, bool on)
{
    button->setButtonMode(on);
    button->setUseHandCursor(on);
}

void setChildrenInput(DisplayObject *button, bool on)
{
    if (auto *container = qobject_cast<DisplayContainer *>(button))
        container->setMouseChildren(on);
}

void setClipEnabled(DisplayObject *button, bool on)
{
    if (auto *clip = qobject_cast<MovieClip *>(button))
        clip->setEnabled(on);
}

void showAt(DisplayObject *button, qreal alpha)
{
    button->setAlpha(alpha);
    // Alpha 0 also makes the button invisible; any other value, such as 0.3, keeps it visible but
    // faded.
    button->setVisible(alpha != 0);
}

// Accepts a wrapper or a bare clip. An existing wrapper is looked up before a new one is made,
// because listeners sit on the wrapper: a second one for the same clip would not hold the listener
// that a disabling call has to remove. A clip without a wrapper gets one even when the call is
// meant to disable it.
QuarnButton *wrapperFor(QObject *button)
{
    if (auto *wrapper = qobject_cast<QuarnButton *>(button))
        return wrapper;
    auto *clip = qobject_cast<MovieClip *>(button);
    if (!clip)
        return nullptr;
    if (QuarnButton *wrapper = QuarnButton::wrapperOf(clip))
        return wrapper;
    return new QuarnButton(clip);
}
} // namespace

// Adding a child again puts it last, which is on top. A given container that is not the child's
// parent takes the child over; compare bringToTop1.
void Int21g::bringToTop(DisplayContainer *container, DisplayObject *child)
{
    if (!child)
        return;
    if (!container)
        container = child->displayParent();
    if (container)
        container->addChild(child);
}

// Acts only when the child already sits directly in the container, so it never moves a child
// between containers.
void Int21g::bringToTop1(DisplayContainer *container, DisplayObject *child)
{
    if (container && child && child->displayParent() == container)
        container->addChild(child);
}

// The child is only detached and returned, not deleted, unlike in removeAllChilds.
DisplayObject *Int21g::removeChild(DisplayContainer *container, DisplayObject *child)
{
    if (!child)
        return nullptr;
    if (!container)
        container = child->displayParent();
    return container ? container->removeChild(child) : nullptr;
}

void Int21g::removeAllChilds(DisplayContainer *container, int startFrom)
{
    if (!container)
        return;
    // Removes from the top down, so the lower indices stay valid: with 5 children and startFrom 2,
    // indices 4, 3 and 2 go and 0 and 1 stay. A negative startFrom counts as 0.
    while (container->numChildren() > std::max(0, startFrom)) {
        // Deletion waits for the event loop, so a child whose own handler led here is not
        // destroyed while that handler still runs.
        if (DisplayObject *child = container->removeChildAt(container->numChildren() - 1))
            child->deleteLater();
    }
}

void Int21g::stopAllClips(DisplayObject *clip)
{
    auto *container = qobject_cast<DisplayContainer *>(clip);
    if (!container)
        return;
    if (auto *movie = qobject_cast<MovieClip *>(container))
        movie->stop();
    // A container that is no MovieClip has nothing to stop itself, but clips nested inside it are
    // still reached.
    for (DisplayObject *child : container->children())
        stopAllClips(child);
}

QImage Int21g::getClipBitmapData(DisplayObject *container, qreal width, qreal height, bool includeChilds)
{
    if (!container)
        return {};
    // Measured before any child is hidden. A negative width or height stands for the clip's own
    // size.
    const qreal ownWidth = container->width(), ownHeight = container->height();
    if (width < 0)
        width = ownWidth;
    if (height < 0)
        height = ownHeight;
    // A clip 200 wide asked for at width 100 is scaled by 0.5. A clip without extent keeps scale
    // 1, which avoids dividing by zero.
    const qreal sx = ownWidth > 0 ? width / ownWidth : 1;
    const qreal sy = ownHeight > 0 ? height / ownHeight : 1;
    // Only children that were visible are remembered, so those hidden beforehand stay hidden after
    // the picture is taken.
    QList<DisplayObject *> hidden;
    auto *parent = qobject_cast<DisplayContainer *>(container);
    if (!includeChilds && parent) {
        for (DisplayObject *child : parent->children()) {
            if (child->isVisible()) {
                child->setVisible(false);
                hidden.append(child);
            }
        }
    }
    // Must come before the children are shown again, or they would appear in the picture. The
    // pixel size drops fractions: 99.8 gives 99 pixels.
    const QImage picture = container->drawToImage(QSize(int(width), int(height)), QTransform::fromScale(sx, sy));
    for (DisplayObject *child : std::as_const(hidden))
        child->setVisible(true);
    return picture;
}

DisplayContainer *Int21g::DrawEmptyContainer(DisplayContainer *container, qreal x, qreal y, qreal w, qreal h,
                                             quint32 colour, qreal alpha, qreal curve)
{
    if (!container)
        return nullptr;
    platform::Graphics &g = container->graphics();
    // Anything drawn on the container earlier is lost; its children are not touched.
    g.clear();
    g.beginFill(colour, alpha);
    // Fractions are cut off towards zero, so a curve of 0.9 becomes 0 and gives square corners.
    const qreal c = std::trunc(curve);
    if (c > 0)
        g.drawRoundRect(std::trunc(x), std::trunc(y), std::trunc(w), std::trunc(h), c, c);
    else
        g.drawRect(std::trunc(x), std::trunc(y), std::trunc(w), std::trunc(h));
    g.endFill();
    return container;
}

DisplayContainer *Int21g::GetEmptyContainer(qreal x, qreal y, qreal w, qreal h, quint32 colour, qreal alpha,
                                            qreal curve)
{
    // The new container has no parent, so it belongs to the caller until it is added somewhere.
    return DrawEmptyContainer(new DisplayContainer, x, y, w, h, colour, alpha, curve);
}

MovieClip *Int21g::GetEmptyClip(qreal x, qreal y, qreal w, qreal h, quint32 colour, qreal alpha, qreal curve)
{
    auto *clip = new MovieClip;
    DrawEmptyContainer(clip, x, y, w, h, colour, alpha, curve);
    return clip;
}

void Int21g::ButtonEnable(DisplayObject *button, const Listener &listener, const QString &label, int priority)
{
    if (!button)
        return;
    setHand(button, true);
    button->setMouseEnabled(true);
    // With input off for the children, clicks land on the button itself rather than on a part of
    // it.
    setChildrenInput(button, false);
    button->addEventListener(MouseEvent::CLICK, listener, priority);
    // An IZorButton goes through moveToLabel even without a label, because that is where its
    // enabled flag is set. Other clips with an empty label keep their frame.
    if (!label.isEmpty() || dynamic_cast<IZorButton *>(button))
        moveToLabel(button, label, Move::Play, true);
    showAt(button, 1);
}

// Mouse input stays on here, whereas ButtonDisableS turns it off as well.
void Int21g::ButtonDisable(DisplayObject *button, const Listener &listener, qreal alpha, const QString &label)
{
    if (!button)
        return;
    setHand(button, false);
    button->removeEventListener(MouseEvent::CLICK, listener);
    // Tests for null, not for empty as ButtonEnable does: a null label leaves the frame alone,
    // while an empty one still goes to moveToLabel.
    if (!label.isNull() || dynamic_cast<IZorButton *>(button))
        moveToLabel(button, label, Move::Play, false);
    showAt(button, alpha);
}

// Differs from ButtonEnable in that the clip stops at the label instead of playing on, its own
// enabled flag is set, and the listener can be put on the press instead of the click.
void Int21g::ButtonEnableS(DisplayObject *button, const Listener &listener, const QString &label, int priority,
                           bool useDown)
{
    if (!button)
        return;
    setHand(button, true);
    button->setMouseEnabled(true);
    setChildrenInput(button, false);
    setClipEnabled(button, true);
    button->addEventListener(useDown ? MouseEvent::MOUSE_DOWN : MouseEvent::CLICK, listener, priority);
    if (!label.isEmpty() || dynamic_cast<IZorButton *>(button))
        moveToLabel(button, label, Move::Stop, true);
    showAt(button, 1);
}

void Int21g::ButtonDisableS(DisplayObject *button, const Listener &listener, qreal alpha, const QString &label)
{
    if (!button)
        return;
    setHand(button, false);
    button->setMouseEnabled(false);
    setClipEnabled(button, false);
    button->removeEventListener(MouseEvent::CLICK, listener);
    if (!label.isNull() || dynamic_cast<IZorButton *>(button))
        moveToLabel(button, label, Move::Stop, false);
    showAt(button, alpha);
}

// Uses no labels and sets no enabled flag, so frames and self-drawn states stay as they are. With
// childrenTakeInput, parts inside the button go on receiving the mouse themselves.
void Int21g::SimpleButtonEnableS(DisplayObject *button, const Listener &listener, bool childrenTakeInput)
{
    if (!button)
        return;
    setHand(button, true);
    button->setMouseEnabled(true);
    setChildrenInput(button, childrenTakeInput);
    button->addEventListener(MouseEvent::CLICK, listener);
    showAt(button, 1);
}

void Int21g::SimpleButtonDisableS(DisplayObject *button, const Listener &listener, qreal alpha)
{
    if (!button)
        return;
    setHand(button, false);
    button->setMouseEnabled(false);
    button->removeEventListener(MouseEvent::CLICK, listener);
    // Covers a listener registered for the press, as ButtonEnableS does with useDown.
    button->removeEventListener(MouseEvent::MOUSE_DOWN, listener);
    showAt(button, alpha);
}

void Int21g::QuarnButtonDisable(QObject *button, const Listener &listener, bool hide)
{
    QuarnButton *wrapper = wrapperFor(button);
    if (!wrapper)
        return;
    // The listener is on the wrapper's own CLICK event, not on the clip's mouse event, so the
    // other disabling functions do not remove it.
    wrapper->removeEventListener(QuarnButton::CLICK, listener);
    wrapper->setEnabled(false);
    if (hide && wrapper->clip())
        wrapper->clip()->setAlpha(0);
}

void Int21g::QuarnButtonEnable(QObject *button, const Listener &listener)
{
    QuarnButton *wrapper = wrapperFor(button);
    if (!wrapper)
        return;
    wrapper->addEventListener(QuarnButton::CLICK, listener);
    wrapper->setEnabled(true);
}

void Int21g::MoveTo(DisplayObject *item, qreal x, qreal y)
{
    if (item)
        item->setPosition(x, y);
}

// Puts the clip in the middle of a new transparent layer as large as the container bounds and
// returns that layer. RemoveAsModal and BringToTopAsModal find the layer again as the clip's
// parent, so the clip must stay directly inside it.
DisplayContainer *Int21g::AddAsModal(DisplayObject *clip, DisplayContainer *container, std::optional<QRectF> clipBounds,
                                     std::optional<QRectF> containerBounds)
{
    if (!clip || !container)
        return nullptr;
    const QRectF cb = clipBounds.value_or(QRectF(0, 0, clip->width(), clip->height()));
    const QRectF kb = containerBounds.value_or(QRectF(0, 0, container->width(), container->height()));
    DisplayContainer *layer = GetEmptyContainer(0, 0, kb.width(), kb.height(), 0, 0);
    // Relative to the layer, which is itself moved to the bounds' origin below. A 200 by 100 clip
    // in 800 by 600 bounds lands at (300, 250).
    clip->setPosition((kb.width() - cb.width()) / 2, (kb.height() - cb.height()) / 2);
    layer->addChild(clip);
    layer->setPosition(kb.x(), kb.y());
    container->addChild(layer);
    return layer;
}

void Int21g::RemoveAsModal(DisplayObject *clip)
{
    if (!clip)
        return;
    // Whatever holds the clip is taken to be the modal layer and gets deleted, so call this only
    // for a clip placed by AddAsModal.
    DisplayContainer *layer = clip->displayParent();
    if (!layer)
        return;
    if (DisplayContainer *parent = layer->displayParent())
        parent->removeChild(layer);
    layer->deleteLater();
}

void Int21g::BringToTopAsModal(DisplayObject *clip)
{
    // Raises the layer, not the clip, since the layer is what competes with the container's other
    // children. The null container makes bringToTop use the layer's own parent.
    if (clip && clip->displayParent())
        bringToTop(nullptr, clip->displayParent());
}
