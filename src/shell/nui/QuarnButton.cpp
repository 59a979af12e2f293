/*
 * Turns a movie clip into a button: it listens to the clip's pointer events, keeps over and down
 * flags, and sends its own CLICK. The handlers update the flags and call repaint(), which derives
 * the look from them, the enabled state and the frame labels found by the constructor.
 * setEnabled() owns the subscriptions. Where a label is missing, a glow or a lowered alpha can
 * replace the frame; in touch mode the glow becomes a bitmap unless full touch is disabled.
 */
#include "nui/QuarnButton.h"

#include "mobile/MobileDevice.h"

#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TouchEvent.h"

#include <QVariant>

using platform::GlowFilter;
using platform::MouseEvent;
using platform::TouchEvent;

namespace {
const QString UP = QStringLiteral("_up");
const QString OVER = QStringLiteral("_over");
const QString DOWN = QStringLiteral("_down");
const QString DISABLED = QStringLiteral("_disabled");
} // namespace

QuarnButton::QuarnButton(platform::MovieClip *clip, int flags) : platform::EventDispatcher(clip), _clip(clip)
{
    if (!clip)
        return;
    // Stored as QObject* because wrapperOf() reads that type back and casts it down.
    clip->setProperty(WRAPPER_PROPERTY, QVariant::fromValue(static_cast<QObject *>(this)));
    for (const auto &label : clip->currentLabels()) {
        m_hasUp |= label.name == UP;
        m_hasOver |= label.name == OVER;
        m_hasDown |= label.name == DOWN;
        m_hasDisabled |= label.name == DISABLED;
    }
    _isTouch = (flags & FORCE_TOUCH) || MobileDevice::is_MobileDeviceApp();
    _disableFullTouch = flags & DISABLE_FULLTOUCH;
    // The fallback looks apply just when the clip has no frame of its own for that state.
    if ((flags & DEFAULT_DOWN) && !m_hasDown)
        m_downFilter = GlowFilter(0xFFFFFF, 1, 30, 30, 2);
    if ((flags & DEFAULT_DISABLED) && !m_hasDisabled)
        m_disabledAlpha = 0.5;
    // Must come last: it subscribes by _isTouch and paints from the label and fallback fields set
    // above.
    setEnabled(true);
}

QuarnButton::~QuarnButton()
{
    // A newer wrapper may have taken over the property, and its entry must stay.
    if (_clip && wrapperOf(_clip) == this)
        _clip->setProperty(WRAPPER_PROPERTY, QVariant());
}

QuarnButton *QuarnButton::wrapperOf(const platform::DisplayObject *clip)
{
    return clip ? qobject_cast<QuarnButton *>(clip->property(WRAPPER_PROPERTY).value<QObject *>()) : nullptr;
}

QString QuarnButton::name() const
{
    return _clip ? _clip->name() : QString();
}

void QuarnButton::setDisabledAlpha(qreal alpha)
{
    m_disabledAlpha = alpha;
    repaint();
}

void QuarnButton::setDownFilter(std::optional<GlowFilter> filter)
{
    m_downFilter = std::move(filter);
    repaint();
}

bool QuarnButton::enabled() const
{
    return _clip && _clip->enabled();
}

void QuarnButton::setEnabled(bool on)
{
    if (!_clip)
        return;
    // Removing first keeps repeated calls from stacking listeners, so one press is handled once.
    unsubscribe();
    _clip->setEnabled(on);
    if (on) {
        _clip->setMouseChildren(false);
        _clip->setUseHandCursor(!_isTouch);
        _clip->setButtonMode(!_isTouch);
        _clip->setMouseEnabled(true);
        if (!_isTouch)
            _clip->addEventListener(MouseEvent::ROLL_OVER, this, &QuarnButton::onOver);
        _clip->addEventListener(MouseEvent::ROLL_OUT, this, &QuarnButton::onOut);
        _clip->addEventListener(MouseEvent::MOUSE_DOWN, this, &QuarnButton::onDown);
        _clip->addEventListener(MouseEvent::MOUSE_UP, this, &QuarnButton::onUp);
        // Just one of click and tap is subscribed, so a single touch does not reach onClick() by
        // both routes.
        if (!_isTouch || _disableFullTouch)
            _clip->addEventListener(MouseEvent::CLICK, this, &QuarnButton::onClick);
        else
            _clip->addEventListener(TouchEvent::TOUCH_TAP, this, &QuarnButton::onClick);
    } else {
        _clip->setUseHandCursor(false);
        _clip->setButtonMode(false);
        _clip->setMouseEnabled(false);
        // With the listeners gone no roll-out or release would clear these, and the button would
        // look pressed when enabled again.
        _statusOver = false;
        _statusDown = false;
    }
    repaint();
}

// Covers both the click and the tap listener, so it need not know which was added. The caller must
// have checked _clip.
void QuarnButton::unsubscribe()
{
    _clip->removeEventListener(MouseEvent::ROLL_OVER, this, &QuarnButton::onOver);
    _clip->removeEventListener(MouseEvent::ROLL_OUT, this, &QuarnButton::onOut);
    _clip->removeEventListener(MouseEvent::MOUSE_DOWN, this, &QuarnButton::onDown);
    _clip->removeEventListener(MouseEvent::MOUSE_UP, this, &QuarnButton::onUp);
    _clip->removeEventListener(MouseEvent::CLICK, this, &QuarnButton::onClick);
    _clip->removeEventListener(TouchEvent::TOUCH_TAP, this, &QuarnButton::onClick);
}

bool QuarnButton::visible() const
{
    return _clip && _clip->isVisible();
}

void QuarnButton::setVisible(bool on)
{
    if (_clip)
        _clip->setVisible(on);
}

void QuarnButton::onOver(MouseEvent &)
{
    _statusOver = true;
    repaint();
}

void QuarnButton::onOut(MouseEvent &)
{
    _statusOver = false;
    // Leaving ends the press, since the release may happen outside the clip.
    _statusDown = false;
    repaint();
}

void QuarnButton::onDown(MouseEvent &)
{
    _statusDown = true;
    repaint();
}

void QuarnButton::onUp(MouseEvent &)
{
    _statusDown = false;
    repaint();
}

void QuarnButton::onClick(MouseEvent &)
{
    _statusDown = false;
    // Painted before the dispatch, so listeners find the button already released.
    repaint();
    if (enabled()) {
        platform::Event click(CLICK);
        dispatchEvent(click);
    }
}

void QuarnButton::repaint()
{
    if (!_clip)
        return;
    // The states rank disabled, down, over, up; the first that holds decides the look.
    if (!enabled()) {
        setFilter(std::nullopt);
        if (m_hasDisabled) {
            _clip->setAlpha(1);
            _clip->gotoAndStop(DISABLED);
        } else if (m_disabledAlpha != 1) {
            _clip->setAlpha(m_disabledAlpha);
        }
        return;
    }
    _clip->setAlpha(1);
    if (_statusDown) {
        if (m_hasDown) {
            _clip->gotoAndStop(DOWN);
            setFilter(std::nullopt);
        } else {
            // The current frame stays; an empty m_downFilter leaves the press without a glow.
            setFilter(m_downFilter);
        }
        return;
    }
    setFilter(std::nullopt);
    if (_statusOver) {
        if (m_hasOver)
            _clip->gotoAndStop(OVER);
    } else if (m_hasUp) {
        _clip->gotoAndStop(UP);
    }
}

void QuarnButton::setFilter(const std::optional<GlowFilter> &filter)
{
    _clip->setFilters(filter ? QList<GlowFilter>{*filter} : QList<GlowFilter>{});
    if (!_isTouch || _disableFullTouch)
        return;
    // On touch devices a filter is not left live: a still picture of the
    // filtered clip, under its content, stands for it.
    removePhantom();
    if (!filter)
        return;
    // Measured after the old picture is gone, so that it does not add to the size. For an extent
    // starting at -30, the drawing shifts by +30 to fit the image and the bitmap is placed back at
    // -30.
    const QRectF extent = filter->extent(QRectF(0, 0, _clip->width(), _clip->height()));
    const QImage picture =
        _clip->drawToImage(extent.size().toSize(), QTransform::fromTranslate(-extent.x(), -extent.y()));
    _panthom = new platform::Bitmap(picture, true);
    _panthom->setMouseEnabled(false);
    _panthom->setPosition(extent.x(), extent.y());
    _clip->addChildAt(_panthom, 0);
    // The picture was taken with the live filter on; leaving the filter set would apply the glow
    // twice.
    _clip->setFilters({});
}

void QuarnButton::removePhantom()
{
    if (_panthom) {
        // Detached before deletion, so the clip does not keep a dead child.
        _clip->removeChild(_panthom);
        delete _panthom;
    }
}
