/*
 * Keeps one percentage and turns arrow holds, thumb drags, track clicks and wheel turns into
 * changes of it. Arrows, track and wheel go through moveBy() to placeThumb(), which derives the
 * thumb's place from the percentage; a drag runs the other way and reads the percentage from the
 * thumb. Both ways end in announce(), which tells the listeners on the bar's clip. Holds and drags
 * also listen on the stage and share one release listener there, so stopHold() and stopDrag() each
 * check the other's state.
 */
#include "clips/Scrollbar.h"

#include "TraceLog.h"
#include "clips/ButtonMaker.h"
#include "clips/KitButton.h"
#include "events/ScrollbarEvent.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

using platform::DisplayContainer;
using platform::DisplayObject;
using platform::MouseEvent;

namespace {
constexpr quint32 TRACK_COLOUR = 0x20303C;
constexpr quint32 THUMB_COLOUR = 0x3C6E8F;

KitButton *arrow(bool up)
{
    const qreal s = Scrollbar::DEFAULT_SCROLLBAR_WIDTH;
    auto *button = new KitButton(
        s,
        [up](platform::Graphics &g, qreal size, quint32 colour) {
            g.beginFill(colour);
            g.drawPolygon(up ? QPolygonF{{0, size}, {size / 2, 0}, {size, size}}
                             : QPolygonF{{0, 0}, {size, 0}, {size / 2, size}});
            g.endFill();
        },
        KitButton::Style::Bare);
    button->setName(up ? QStringLiteral("mcUp") : QStringLiteral("mcDown"));
    return button;
}
} // namespace

// The child names matter: setUp() finds the parts by them, just as in a bar supplied by the
// caller.
DisplayContainer *Scrollbar::drawDefaultBar(DisplayContainer *container)
{
    auto *bar = new DisplayContainer;
    bar->setName(QStringLiteral("mcScrollbarV"));
    // The track: a light column the full size of the bar.
    auto *track = new DisplayContainer;
    track->setName(QStringLiteral("mcSfondo"));
    track->graphics().beginFill(TRACK_COLOUR, 0.15);
    track->graphics().drawRect(0, 0, DEFAULT_SCROLLBAR_WIDTH, DEFAULT_SCROLLBAR_HEIGHT);
    bar->addChild(track);
    bar->addChild(arrow(true));
    KitButton *down = arrow(false);
    down->setY(DEFAULT_SCROLLBAR_HEIGHT - DEFAULT_SCROLLBAR_WIDTH);
    bar->addChild(down);
    auto *thumb = new DisplayContainer;
    thumb->setName(QStringLiteral("mcBar"));
    thumb->graphics().beginFill(THUMB_COLOUR);
    thumb->graphics().drawCircle(4, 4, 4);
    thumb->setY(85);
    bar->addChild(thumb);
    if (container)
        container->addChild(bar);
    return bar;
}

Scrollbar::Scrollbar(DisplayContainer *mcScrollbar, DisplayContainer *container)
    : m_mc(mcScrollbar ? mcScrollbar : drawDefaultBar(container)), m_setup(mcScrollbar ? CUSTOM_BAR : DEFAULT_BAR)
{
    // Makes the clip the owner of this object, so deleting the clip deletes the scroll bar too.
    setParent(m_mc);
    setUp();
}

Scrollbar::~Scrollbar()
{
    destroy();
}

void Scrollbar::setUp()
{
    // These three parts are required: when one is missing, setUp() stops before it adds a
    // listener. The track, mcSfondo, is optional and checked wherever it is used.
    for (const QString &part : {QStringLiteral("mcUp"), QStringLiteral("mcDown"), QStringLiteral("mcBar")}) {
        if (!m_mc->childByName(part)) {
            TraceLog::error(QStringLiteral("Nella scrollbar non ho trovato il clip \"%1\"").arg(part));
            return;
        }
    }
    m_up = m_mc->childByName(QStringLiteral("mcUp"));
    m_down = m_mc->childByName(QStringLiteral("mcDown"));
    m_bar = m_mc->childByName(QStringLiteral("mcBar"));
    m_sfondo = m_mc->childByName(QStringLiteral("mcSfondo"));
    // Set before setScrollPercent() below, since placeThumb() does nothing on an inactive bar.
    m_active = true;

    // The free run between the arrows less the thumb: an up arrow ending at 10, a down arrow at
    // 190 and a thumb of 20 leave 160.
    spazioMovimento = m_down->y() - (m_up->y() + m_up->height()) - m_bar->height();
    // The default bar's arrows are KitButtons and bring their own button behaviour.
    if (m_setup == CUSTOM_BAR) {
        ButtonMaker::makeButton(m_up);
        ButtonMaker::makeButton(m_down);
        ButtonMaker::makeButton(m_bar);
        if (m_sfondo) {
            ButtonMaker::makeButton(m_sfondo);
            m_sfondo->setUseHandCursor(false);
        }
    }
    setScrollIncrementPercent(m_mc->height());
    setScrollPercent(0);

    m_up->addEventListener(MouseEvent::MOUSE_DOWN, this, [this](platform::Event &) { onArrowDown(-1); });
    m_down->addEventListener(MouseEvent::MOUSE_DOWN, this, [this](platform::Event &) { onArrowDown(1); });
    m_up->addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) { stopHold(); });
    m_down->addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) { stopHold(); });
    m_bar->addEventListener(MouseEvent::MOUSE_DOWN, this, &Scrollbar::onThumbDown);
    m_bar->addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) { stopDrag(); });
    if (m_sfondo)
        m_sfondo->addEventListener(MouseEvent::CLICK, this, &Scrollbar::onTrackClick);
    m_mc->addEventListener(MouseEvent::MOUSE_WHEEL, this, [this](platform::Event &e) {
        wheel(static_cast<MouseEvent &>(e).delta());
    });
    // destroy() removes this listener along with the others, and putting the clip back on a stage
    // does not restore them.
    m_up->addEventListener(DisplayObject::REMOVED_FROM_STAGE, this, [this](platform::Event &) { destroy(); });
}

// Stores the value as given, without clamping, even when placeThumb() then skips the move and the
// event because the bar is disabled.
void Scrollbar::setScrollPercent(double nPercent)
{
    barPercentPosition = nPercent;
    placeThumb();
}

void Scrollbar::setScrollIncrementInPixel(double nPixel)
{
    scrollIncrementInPixel = nPixel;
}

// Converts the pixel step to a percentage of the given length: 5 pixels of 200 are 2.5 percent.
void Scrollbar::setScrollIncrementPercent(double nHeight)
{
    scrollIncrementPercent = scrollIncrementInPixel * 100 / nHeight;
}

// A factor of zero would stop the wheel and the track clicks, and a negative one would reverse
// them.
void Scrollbar::setWheelBonusIncrementPercent(double nBonus)
{
    wheelBonusIncrementPercent = nBonus <= 0 ? 0.1 : nBonus;
}

void Scrollbar::setIncrementSfondo(double n)
{
    increment_sfondo = n;
}

// A positive delta moves towards 0. With a step of 2.5 and a bonus of 2, a delta of -3 adds 15
// percent.
void Scrollbar::wheel(double nDelta)
{
    const double amount = scrollIncrementPercent * std::abs(nDelta) * wheelBonusIncrementPercent;
    moveBy(nDelta > 0 ? -amount : amount);
}

// Enabling does not place the thumb; set the percentage afterwards, as ClipScroller::reInit()
// does.
void Scrollbar::enable(bool lEnable)
{
    scrollbarEnabled = lEnable;
    if (m_mc)
        m_mc->setVisible(lEnable);
}

void Scrollbar::destroy()
{
    // The stage is not in the list below, so its listeners have to be taken off by these two
    // calls.
    stopHold();
    stopDrag();
    for (DisplayObject *o : {m_up.data(), m_down.data(), m_bar.data(), m_sfondo.data(),
                             static_cast<DisplayObject *>(m_mc.data())}) {
        if (o)
            o->removeEventListenersOf(this);
    }
    m_active = false;
}

// Centres the thumb in the widest part: arrows 16 wide at x 0 and a thumb of 8 give x 4.
double Scrollbar::thumbX() const
{
    const double widest = std::max({m_up->x() + m_up->width(), m_down->x() + m_down->width(), m_bar->width()});
    return (widest - m_bar->width()) / 2;
}

void Scrollbar::placeThumb()
{
    if (!m_active || !scrollbarEnabled || !m_bar)
        return;
    // With a travel of 160 and an up arrow 10 high, 25 percent puts the thumb at y 50.
    m_bar->setPosition(thumbX(), spazioMovimento * barPercentPosition / 100 + m_up->height());
    announce();
}

void Scrollbar::announce()
{
    if (!m_mc)
        return;
    // Sent on the clip and not on this object, so listeners have to be added to getMc().
    ScrollbarEvent e(ScrollbarEvent::SCROLL_CHANGED, this);
    m_mc->dispatchEvent(e);
}

void Scrollbar::moveBy(double delta)
{
    if (!m_active)
        return;
    setScrollPercent(std::clamp(barPercentPosition + delta, 0.0, 100.0));
}

void Scrollbar::onArrowDown(int direction)
{
    platform::Stage *surface = m_mc ? m_mc->stage() : nullptr;
    if (!surface)
        return;
    // Ends an earlier hold first; otherwise its frame listener would lose its handle and keep
    // moving the bar.
    stopHold();
    m_holding = direction;
    m_listeningStage = surface;
    // The press itself moves nothing; each frame while it lasts moves one step, so the speed
    // follows the frame rate.
    m_stageFrame = surface->addEventListener(platform::Stage::ENTER_FRAME, this, [this](platform::Event &) {
        moveBy(m_holding * scrollIncrementPercent);
    });
    // Listening on the stage catches a release that happens away from the arrow.
    m_stageUp = surface->addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) {
        stopHold();
        stopDrag();
    });
}

void Scrollbar::stopHold()
{
    m_holding = 0;
    if (m_listeningStage)
        m_listeningStage->removeEventListener(m_stageFrame);
    m_stageFrame = 0;
    // The release listener also serves a drag, so it stays while one is running.
    if (!m_dragging && m_listeningStage)
        m_listeningStage->removeEventListener(m_stageUp);
}

void Scrollbar::onThumbDown(MouseEvent &e)
{
    platform::Stage *surface = m_mc ? m_mc->stage() : nullptr;
    if (!surface || !scrollbarEnabled)
        return;
    stopHold();
    m_dragging = true;
    // Remembers where the thumb was gripped, so it doesn't jump to the pointer: gripped at 60 with
    // its top at 50, the offset is 10, and moving to 80 puts the top at 70.
    m_grabOffset = m_mc->globalToLocal(QPointF(e.stageX(), e.stageY())).y() - m_bar->y();
    m_listeningStage = surface;
    m_stageMove = surface->addEventListener(MouseEvent::MOUSE_MOVE, this, [this](platform::Event &ev) {
        onThumbMove(static_cast<MouseEvent &>(ev));
    });
    m_stageUp = surface->addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) {
        stopHold();
        stopDrag();
    });
}

void Scrollbar::onThumbMove(MouseEvent &e)
{
    if (!m_dragging || !m_mc || !m_bar)
        return;
    const double top = m_up->height();
    // The travel is floored at 0 because std::clamp requires that its upper bound is not below its
    // lower one.
    const double y = std::clamp(m_mc->globalToLocal(QPointF(e.stageX(), e.stageY())).y() - m_grabOffset, top,
                                top + std::max(0.0, spazioMovimento));
    m_bar->setPosition(thumbX(), y);
    // A thumb at 70 with top 10 and travel 160 stands at 37.5 percent.
    double position = spazioMovimento > 0 ? (y - top) * 100 / spazioMovimento : 0;
    // Makes the ends easy to reach: 99.4 counts as 100 and 0.6 as 0. Only the percentage snaps
    // here; the thumb follows when stopDrag() places it.
    if (position > 99)
        position = 100;
    else if (position < 1)
        position = 0;
    barPercentPosition = position;
    announce();
}

void Scrollbar::stopDrag()
{
    // Remembered so that a release without a drag neither places the thumb nor sends an event.
    const bool wasDragging = m_dragging;
    m_dragging = false;
    if (m_listeningStage) {
        m_listeningStage->removeEventListener(m_stageMove);
        if (!m_holding)
            m_listeningStage->removeEventListener(m_stageUp);
    }
    m_stageMove = 0;
    if (wasDragging)
        placeThumb();
}

void Scrollbar::onTrackClick(MouseEvent &e)
{
    if (!m_bar || !scrollbarEnabled)
        return;
    // A click moves by a fixed amount and not to the pointer: a step of 2.5, a track factor of 4
    // and a bonus of 2 make 20 percent.
    const double amount = scrollIncrementPercent * increment_sfondo * wheelBonusIncrementPercent;
    // Measured against the thumb's lower edge; a click that isn't beyond it moves back.
    const bool below = m_mc->globalToLocal(QPointF(e.stageX(), e.stageY())).y() > m_bar->y() + m_bar->height();
    moveBy(below ? amount : -amount);
}
