#pragma once

#include "platform/display/DisplayContainer.h"

#include <QPointer>
#include <QSize>
#include <QTimer>

namespace platform {

// The root display surface: its full-screen size in device pixels, its frame
// rate and the frame ticks ("enterFrame", dispatched on the stage). A host
// (desktop window or headless) paints it and feeds it input: keys, and the
// pointer (mouse or touch alike) in stage coordinates, which the stage turns
// into mouse events on the topmost object that takes them (the stage itself
// when the pointer is over nothing).
//
// One child can be marked to show above the host's native components (a
// console over a web view): the surface's own painting leaves it out, the
// host paints it in a layer of its own over them, and it is the first to
// take the pointer.
class Stage : public DisplayContainer {
    Q_OBJECT
public:
    static inline const QString ENTER_FRAME = QStringLiteral("enterFrame");
    // The platform's code for the back key.
    static constexpr int BACK_KEY = 16777238;

    explicit Stage(QSize fullScreenSize, QObject *parent = nullptr);
    ~Stage() override;

    Stage *stage() const override { return const_cast<Stage *>(this); }

    int fullScreenWidth() const { return m_size.width(); }
    int fullScreenHeight() const { return m_size.height(); }
    QSize fullScreenSize() const { return m_size; }
    void setFullScreenSize(QSize size);

    qreal frameRate() const { return m_frameRate; }
    void setFrameRate(qreal fps);
    // Frame ticks run from construction, but only while they have work: a
    // listener of "enterFrame", a playing clip on the stage, or a change
    // to the picture (which may have put one there). An idle stage does
    // not wake its process. Tests may stop them.
    void startFrames();
    void stopFrames();
    // One frame tick: playing clips on the stage advance a frame, then
    // "enterFrame" is dispatched. Tests with stopped frames call it directly.
    void tick();
    // Whether the frame timer runs now.
    bool ticking() const { return m_frames.isActive(); }
    // Resumes idle ticks (a clip on the stage started playing).
    void wakeFrames();

    // Input from the host. Returns false when a listener prevented the
    // key's default handling.
    bool keyDown(int keyCode, uint charCode = 0);
    bool keyUp(int keyCode, uint charCode = 0);

    void pointerDown(QPointF pos);
    void pointerMove(QPointF pos);
    // With `touch` the release ends a touch: a click is followed by a tap.
    void pointerUp(QPointF pos, bool touch = false);
    // A wheel turn of `lines` lines (positive: away from the user).
    void pointerWheel(QPointF pos, int lines);
    // The pointer left the surface: every object under it is rolled out.
    void pointerLeave();
    // Where the pointer was last seen, in stage coordinates.
    QPointF pointerPosition() const { return m_pointer; }
    // The object that receives pointer input at a stage position.
    DisplayObject *pointerTarget(QPointF pos) const;
    // Whether the object under the pointer asks for the pointing hand.
    bool showsHandCursor() const { return m_handCursor; }

    // The child shown above native components; null for none.
    DisplayObject *aboveNatives() const { return m_aboveNatives; }
    void setAboveNatives(DisplayObject *child);

    // The object that takes typed keys (a selectable or editable text field
    // pressed last); null when none has it.
    DisplayObject *focus() const { return m_focus; }
    void setFocus(DisplayObject *object);

    // What a painting holds: everything, the surface without the child
    // above native components (on a black ground), or only that child (on
    // a transparent ground).
    enum class Layer { Whole, UnderNatives, AboveNatives };
    // Paints a layer of the surface as the host shows it.
    void render(QPainter &painter, Layer layer = Layer::Whole);
    // Paints a layer of the surface into a picture of its full-screen size.
    QImage snapshot(Layer layer = Layer::Whole);
    void paint(QPainter &painter) override;

signals:
    // The picture changed and should be repainted.
    void changed();
    void resized(QSize size);
    void handCursorChanged(bool hand);

private:
    void dispatchPointer(const QString &type, DisplayObject *target, QPointF pos, int delta = 0);
    // Moves the hover to `target`, sending rollOut and rollOver.
    void hover(DisplayObject *target, QPointF pos);

    void invalidate() override;
    void listenersChanged() override;
    bool paintsChild(const DisplayObject *child) const override;

    QSize m_size;
    qreal m_frameRate = 25;
    QTimer m_frames;
    bool m_framesOn = true; // started, and not stopped by stopFrames
    bool m_changedPending = false;
    QPointF m_pointer;
    bool m_buttonDown = false;
    bool m_handCursor = false;
    QPointer<DisplayObject> m_pressed;
    QPointer<DisplayObject> m_over;
    QPointer<DisplayObject> m_aboveNatives;
    QPointer<DisplayObject> m_focus;
    Layer m_layer = Layer::Whole;
};

} // namespace platform
