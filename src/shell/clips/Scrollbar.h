#pragma once

#include "platform/display/Stage.h"

#include <QObject>
#include <QPointer>

namespace platform {
class MouseEvent;
} // namespace platform

// A scroll bar controller over a display container holding the bar's parts
// by name: "mcUp" and "mcDown" (arrows), "mcBar" (the thumb) and optionally
// "mcSfondo" (the track). It turns arrow holds (one step per frame tick),
// thumb drags, track clicks and wheel turns into a position from 0 to 100
// and announces every change with "scroll_changed" (ScrollbarEvent) from
// the bar's container. A bar without one of its three parts writes an
// error line and stays inert. Lives as long as the bar's container.
class Scrollbar : public QObject {
    Q_OBJECT
public:
    static constexpr int DEFAULT_SCROLLBAR_WIDTH = 10;
    static constexpr int DEFAULT_SCROLLBAR_HEIGHT = 180;
    static constexpr int DEFAULT_BAR = 0;
    static constexpr int CUSTOM_BAR = 1;

    // With a clip: a custom bar over it. With null: the default vertical bar
    // drawn into `container`.
    explicit Scrollbar(platform::DisplayContainer *mcScrollbar, platform::DisplayContainer *container = nullptr);
    ~Scrollbar() override;

    // Draws the default vertical bar, "mcScrollbarV", into `container`: the
    // up arrow at the top, the down arrow 170 pixels down and the thumb, a
    // circle of radius 4, 85 pixels down; 10 by 180 pixels. Returns it.
    static platform::DisplayContainer *drawDefaultBar(platform::DisplayContainer *container);

    platform::DisplayContainer *getMc() const { return m_mc; }
    double getScrollPercent() const { return barPercentPosition; }
    // Not bounded: callers pass 0 to 100.
    void setScrollPercent(double nPercent);
    void setScrollIncrementInPixel(double nPixel);
    // The step becomes scrollIncrementInPixel × 100 / nHeight percent.
    void setScrollIncrementPercent(double nHeight);
    // 0 or less becomes 0.1.
    void setWheelBonusIncrementPercent(double nBonus);
    void setIncrementSfondo(double n);
    // Positive: up by the delta's size; otherwise down.
    void wheel(double nDelta);
    // Shows or hides the bar; a disabled bar neither moves nor announces.
    void enable(bool lEnable);
    // Stops every listening; runs when the up arrow leaves the display tree.
    void destroy();

    // Whether the three parts were found and the bar works.
    bool isActive() const { return m_active; }
    int setupKind() const { return m_setup; }
    platform::DisplayObject *upArrow() const { return m_up; }
    platform::DisplayObject *downArrow() const { return m_down; }
    platform::DisplayObject *thumb() const { return m_bar; }

    bool scrollbarEnabled = true;
    double barPercentPosition = 0;
    double spazioMovimento = 0;
    double scrollIncrementInPixel = 5;
    double scrollIncrementPercent = 0;
    double wheelBonusIncrementPercent = 3;
    double increment_sfondo = 10;

private:
    void setUp();
    // Places the thumb for the position and announces it.
    void placeThumb();
    void announce();
    // Moves the position by `delta` percent, held within 0 and 100.
    void moveBy(double delta);
    double thumbX() const;

    void onArrowDown(int direction);
    void stopHold();
    void onThumbDown(platform::MouseEvent &e);
    void onThumbMove(platform::MouseEvent &e);
    void stopDrag();
    void onTrackClick(platform::MouseEvent &e);

    QPointer<platform::DisplayContainer> m_mc;
    QPointer<platform::DisplayObject> m_up;
    QPointer<platform::DisplayObject> m_down;
    QPointer<platform::DisplayObject> m_bar;
    QPointer<platform::DisplayObject> m_sfondo;
    int m_setup = CUSTOM_BAR;
    bool m_active = false;
    // While an arrow is held: -1 up, 1 down.
    int m_holding = 0;
    bool m_dragging = false;
    double m_grabOffset = 0;
    QPointer<platform::Stage> m_listeningStage;
    quint64 m_stageFrame = 0;
    quint64 m_stageMove = 0;
    quint64 m_stageUp = 0;
};
