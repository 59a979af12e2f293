/*
 * Drives a display tree from three sides: a timer that ticks frames, host input turned into
 * events, and painting in layers. Pointer input first finds its target, then updates the hover,
 * then dispatches the event itself. Listeners may delete objects at any of these points, so the
 * targets, the focus and the marked child are held in guarded pointers. Changes to the picture are
 * gathered into one queued changed() signal and also restart an idle frame timer.
 */
#include "platform/display/Stage.h"

#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"

#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TouchEvent.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace platform {

Stage::Stage(QSize fullScreenSize, QObject *parent) : DisplayContainer(parent), m_size(fullScreenSize)
{
    // Qt's default coarse timer may be off by about 5%, which would make the frame rate uneven.
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &Stage::tick);
    setFrameRate(m_frameRate);
    startFrames();
}

Stage::~Stage() = default;

void Stage::setFullScreenSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit resized(size);
    invalidate();
}

void Stage::setFrameRate(qreal fps)
{
    if (fps <= 0)
        return;
    m_frameRate = fps;
    // The interval is whole milliseconds: 25 fps gives 40, 60 fps gives 16.67 rounded to 17.
    m_frames.setInterval(int(std::lround(1000.0 / fps)));
}

void Stage::startFrames()
{
    m_framesOn = true;
    m_frames.start();
}

void Stage::stopFrames()
{
    // Tells a deliberate stop from an idle one: while this is false, wakeFrames() does nothing,
    // and only startFrames() resumes the ticks.
    m_framesOn = false;
    m_frames.stop();
}

void Stage::wakeFrames()
{
    // Starting a running QTimer restarts its interval, so without the isActive() check frequent
    // changes could keep putting off the next tick.
    if (m_framesOn && !m_frames.isActive())
        m_frames.start();
}

void Stage::tick()
{
    // Clips move first, so "enterFrame" listeners already see the new frames.
    const bool advanced = MovieClip::advanceClipsOn(this);
    Event e(ENTER_FRAME);
    dispatchEvent(e);
    if (!advanced && !hasEventListener(ENTER_FRAME))
        m_frames.stop();
}

void Stage::listenersChanged()
{
    // Only the arrival of a listener matters here; after the last one is gone, tick() lets the
    // timer stop by itself.
    if (hasEventListener(ENTER_FRAME))
        wakeFrames();
}

bool Stage::keyDown(int keyCode, uint charCode)
{
    KeyboardEvent e(KeyboardEvent::KEY_DOWN, keyCode, charCode);
    const bool allowed = dispatchEvent(e);
    // The focus is read after the dispatch, so a listener that moves it also redirects this key. A
    // field that has left the stage gets nothing.
    auto *field = qobject_cast<TextField *>(m_focus.data());
    if (allowed && field && field->stage() == this)
        field->typeKey(keyCode, charCode);
    return allowed;
}

bool Stage::keyUp(int keyCode, uint charCode)
{
    KeyboardEvent e(KeyboardEvent::KEY_UP, keyCode, charCode);
    return dispatchEvent(e);
}

void Stage::setAboveNatives(DisplayObject *child)
{
    m_aboveNatives = child;
    invalidate();
}

void Stage::setFocus(DisplayObject *object)
{
    if (object == m_focus)
        return;
    m_focus = object;
    invalidate();
}

DisplayObject *Stage::pointerTarget(QPointF pos) const
{
    DisplayObject *above = m_aboveNatives;
    // The marked child is tried first because it shows over everything else. If it is not a
    // container, is hidden, or has no target at this point, the ordinary search follows.
    if (auto *layer = qobject_cast<DisplayContainer *>(above);
        layer && layer->displayParent() == this && layer->isVisible()) {
        if (DisplayObject *target = layer->pointerTargetAt(layer->globalToLocal(pos)))
            return target;
    }
    DisplayObject *target = pointerTargetAt(globalToLocal(pos));
    return target ? target : const_cast<Stage *>(this);
}

void Stage::pointerDown(QPointF pos)
{
    m_pointer = pos;
    m_buttonDown = true;
    // Listeners may delete the target on the way; the guard notices.
    const QPointer<DisplayObject> target = pointerTarget(pos);
    // Hovering comes before the press, so a touch, which may arrive without any move, still sends
    // rollOver ahead of the mouse-down event.
    hover(target, pos);
    m_pressed = target;
    auto *field = qobject_cast<TextField *>(target.data());
    // Pressing anything but a field that takes focus clears the focus. This precedes the dispatch,
    // so a listener can still set another one.
    setFocus(field && field->takesFocus() ? field : nullptr);
    dispatchPointer(MouseEvent::MOUSE_DOWN, target, pos);
}

void Stage::pointerMove(QPointF pos)
{
    m_pointer = pos;
    const QPointer<DisplayObject> target = pointerTarget(pos);
    hover(target, pos);
    dispatchPointer(MouseEvent::MOUSE_MOVE, target, pos);
}

void Stage::pointerUp(QPointF pos, bool touch)
{
    m_pointer = pos;
    m_buttonDown = false;
    const QPointer<DisplayObject> target = pointerTarget(pos);
    hover(target, pos);
    // The press is taken and cleared before any listener runs, so it can serve one release only.
    // Moves leave it alone: dragging off an object and back before releasing still clicks.
    const QPointer<DisplayObject> pressed = m_pressed;
    m_pressed.clear();
    dispatchPointer(MouseEvent::MOUSE_UP, target, pos);
    // A click needs press and release on the same object, still on the stage.
    if (target && target == pressed && target->stage() == this) {
        dispatchPointer(MouseEvent::CLICK, target, pos);
        if (touch && target && target->stage() == this) {
            TouchEvent tap(TouchEvent::TOUCH_TAP, target->globalToLocal(pos), pos);
            target->dispatchEvent(tap);
        }
    }
}

void Stage::pointerWheel(QPointF pos, int lines)
{
    m_pointer = pos;
    const QPointer<DisplayObject> target = pointerTarget(pos);
    hover(target, pos);
    dispatchPointer(MouseEvent::MOUSE_WHEEL, target, pos, lines);
}

void Stage::pointerLeave()
{
    // The host gives no position here, so the last known one goes into the events.
    hover(nullptr, m_pointer);
}

void Stage::dispatchPointer(const QString &type, DisplayObject *target, QPointF pos, int delta)
{
    // The target may have been deleted by a listener during hover(), which turns the caller's
    // guarded pointer into null.
    if (!target)
        return;
    MouseEvent e(type, true, target->globalToLocal(pos), pos, m_buttonDown, delta);
    target->dispatchEvent(e);
}

void Stage::hover(DisplayObject *target, QPointF pos)
{
    // The objects under the pointer, from the target up to (not including)
    // the stage, which the pointer never leaves while on the surface.
    auto chain = [this](DisplayObject *o) {
        QList<QPointer<DisplayObject>> out;
        for (; o && o != this; o = o->displayParent())
            out.append(o);
        return out;
    };
    const QPointer<DisplayObject> old = m_over;
    // Both chains are fixed before any event is sent, so listeners that rearrange the tree do not
    // change who is told. Going from one child to its sibling, the first child gets rollOut and
    // the second rollOver, while their shared container gets neither. rollOut runs from the inside
    // out, rollOver from the outside in.
    const QList<QPointer<DisplayObject>> before = chain(old);
    const QList<QPointer<DisplayObject>> after = chain(target);
    m_over = target;
    if (old != target) {
        for (const QPointer<DisplayObject> &o : before) {
            if (o && !after.contains(o)) {
                MouseEvent e(MouseEvent::ROLL_OUT, false, o->globalToLocal(pos), pos, m_buttonDown);
                o->dispatchEvent(e);
            }
        }
        for (qsizetype i = after.size() - 1; i >= 0; --i) {
            const QPointer<DisplayObject> &o = after.at(i);
            if (o && !before.contains(o)) {
                MouseEvent e(MouseEvent::ROLL_OVER, false, o->globalToLocal(pos), pos, m_buttonDown);
                o->dispatchEvent(e);
            }
        }
    }
    // Checked even when the target is the same, since its button mode may have changed since the
    // last pointer event.
    const bool hand = m_over && m_over->buttonMode() && m_over->useHandCursor();
    if (hand != m_handCursor) {
        m_handCursor = hand;
        emit handCursorChanged(hand);
    }
}

void Stage::render(QPainter &painter, Layer layer)
{
    // The layer above the natives gets no ground, or it would cover the components beneath it.
    if (layer != Layer::AboveNatives)
        painter.fillRect(QRect(QPoint(0, 0), m_size), Qt::black);
    preparePainter(painter);
    // Combined with the painter's transform rather than replacing it, so the host's own scaling or
    // offset is kept.
    painter.setTransform(localTransform(), true);
    m_layer = layer;
    paint(painter);
    // paint() reads m_layer, so it goes back to Whole for any painting that does not choose a
    // layer.
    m_layer = Layer::Whole;
}

QImage Stage::snapshot(Layer layer)
{
    m_layer = layer;
    QImage image = drawToImage(m_size, localTransform(), layer == Layer::AboveNatives ? Qt::transparent : Qt::black);
    m_layer = Layer::Whole;
    return image;
}

void Stage::paint(QPainter &painter)
{
    if (m_layer != Layer::AboveNatives)
        return DisplayContainer::paint(painter);
    DisplayObject *above = m_aboveNatives;
    // The mark outlives the child's removal from the stage, so its parent is checked at each
    // painting.
    if (!above || above->displayParent() != this || !above->isVisible() || above->alpha() <= 0)
        return;
    painter.save();
    painter.setTransform(above->localTransform(), true);
    // Opacities multiply: a painter at 0.5 and a child at 0.5 draw at 0.25.
    painter.setOpacity(painter.opacity() * above->alpha());
    above->paintWithEffects(painter);
    painter.restore();
}

bool Stage::paintsChild(const DisplayObject *child) const
{
    return m_layer != Layer::UnderNatives || child != m_aboveNatives;
}

void Stage::invalidate()
{
    wakeFrames();
    if (m_changedPending)
        return;
    m_changedPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the signal, so a change made by a slot of changed() queues another one
        // instead of being lost. Until then, further changes in the same turn of the event loop
        // share this signal.
        m_changedPending = false;
        emit changed();
    }, Qt::QueuedConnection);
}

} // namespace platform

#include "moc_Stage.cpp"
