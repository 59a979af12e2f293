/*
 * Keeps one platform web view aligned with a display object. create() builds the view through
 * createView(), attaches the bridge, then subscribes forward(), which re-dispatches the view's
 * events as WvEvents. Moves, resizes and scalings change the display object first and then go
 * through applyIfLive(), which recomputes the view port from the display tree. Hiding and freezing
 * park the view off screen, and _freeze being set marks the frozen state. The bridge outlives
 * single views: each create() disposes of the old view and binds the same bridge to the new one.
 */
#include "wv/WvAbstract.h"

#include "wv/WvAbstractBridge.h"
#include "wv/WvEvent.h"

#include "platform/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewEvent.h"

#include <cmath>

namespace {
constexpr quint32 GREEN = 0x00FF00;
const QRgb NO_VIEW_GREY = 0xFFCCCCCC;

// Rounds each number to the nearest pixel; a plain cast to int would turn a width of 99.6 into 99
// instead of 100.
QRect toPixels(const QRectF &r)
{
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

// The rectangle is drawn even when its fill has alpha 0, because width(), height() and the view
// port are measured from this shape.
platform::Shape *makeBackground(const WvAbstract::Bounds &bounds)
{
    auto *bk = new platform::Shape;
    platform::Graphics &g = bk->graphics();
    if (const auto *rect = std::get_if<QRectF>(&bounds)) {
        g.beginFill(GREEN, 0);
        g.drawRect(rect->x(), rect->y(), rect->width(), rect->height());
    } else if (const auto *size = std::get_if<Size>(&bounds)) {
        g.beginFill(GREEN, 0);
        g.drawRect(0, 0, size->width, size->height);
    } else {
        g.beginFill(GREEN, 1);
        g.drawRect(0, 0, 100, 100);
    }
    g.endFill();
    return bk;
}

const QStringList &forwardedTypes()
{
    static const QStringList types = {WvEvent::LOCATION_CHANGING, WvEvent::LOCATION_CHANGE, WvEvent::COMPLETE,
                                      WvEvent::ERROR, WvEvent::RENDER_PROCESS_TERMINATED};
    return types;
}
} // namespace

WvAbstract::WvAbstract(const Bounds &bounds, QObject *parent)
    : DisplayContainer(parent), _bk(makeBackground(bounds))
{
    addChild(_bk);
}

WvAbstract::~WvAbstract()
{
    releaseView();
}

// The listeners go first, so that nothing the view raises while it is being disposed of reaches
// this host. Without a view this does nothing, so repeated calls do no harm.
void WvAbstract::releaseView()
{
    if (!m_view)
        return;
    m_view->removeEventListenersOf(this);
    m_view->dispose();
    m_view.reset();
}

void WvAbstract::create(const std::optional<WvOptions> &opt)
{
    // With false the bridge keeps its services registered with the web server; with true, services
    // added before this call would no longer be answered.
    dispose(false);
    // An old frozen picture is a child and would count in the bounds that viewPort() measures
    // below.
    if (_freeze) {
        delete removeChild(_freeze);
        _freeze = nullptr;
    }
    DisplayContainer::setVisible(true);
    const QRect rect = viewPort();
    m_view = createView(rect, opt.value_or(WvOptions()));
    bridge();
    // init() asks this host for webView(), so m_view must already be set.
    _bridge->init();
    for (const QString &type : forwardedTypes())
        m_view->addEventListener(type, this, [this](platform::Event &e) {
            if (auto *ve = dynamic_cast<platform::WebViewEvent *>(&e))
                forward(*ve);
        });
}

void WvAbstract::dispose(bool full)
{
    // The bridge takes its own listeners off the view, so it has to go before the view is freed.
    if (_bridge)
        _bridge->dispose(full);
    releaseView();
}

// Without a view the address is dropped, not kept for a later create().
void WvAbstract::loadUrl(const QString &url)
{
    if (m_view)
        m_view->loadUrl(url);
}

void WvAbstract::loadString(const QString &text)
{
    if (m_view)
        m_view->loadString(text, QStringLiteral("text/html"));
}

void WvAbstract::setX(qreal x)
{
    DisplayContainer::setX(x);
    applyIfLive();
}

void WvAbstract::setY(qreal y)
{
    DisplayContainer::setY(y);
    applyIfLive();
}

qreal WvAbstract::width() const
{
    return _bk->width();
}

// The width is reached by scaling the background: for a shape drawn 200 wide, setWidth(300) gives
// a scale of 1.5. A shape of zero width cannot be scaled to a size, so its scale stays as it is.
void WvAbstract::setWidth(qreal w)
{
    const qreal unscaled = _bk->graphics().bounds().width();
    if (unscaled != 0)
        _bk->setScaleX(w / unscaled);
    applyIfLive();
}

qreal WvAbstract::height() const
{
    return _bk->height();
}

void WvAbstract::setHeight(qreal h)
{
    const qreal unscaled = _bk->graphics().bounds().height();
    if (unscaled != 0)
        _bk->setScaleY(h / unscaled);
    applyIfLive();
}

qreal WvAbstract::scaleX() const
{
    return _bk->scaleX();
}

// The scale is put on the background, not on the container, so the container's own transform stays
// unchanged.
void WvAbstract::setScaleX(qreal s)
{
    _bk->setScaleX(s);
    applyIfLive();
}

qreal WvAbstract::scaleY() const
{
    return _bk->scaleY();
}

void WvAbstract::setScaleY(qreal s)
{
    _bk->setScaleY(s);
    applyIfLive();
}

IWvBridge *WvAbstract::bridge()
{
    if (!_bridge)
        _bridge = createBridge();
    return _bridge.get();
}

void WvAbstract::setFreeze(bool frozen)
{
    if (frozen) {
        if (!_freeze) {
            // Bounds and picture are taken while the view is still in place. The picture is in
            // root-surface pixels, so it is scaled back into host space: a host 100 wide shown at
            // double size gives a picture 200 wide and a scale of 0.5. Freezing again keeps the
            // first picture.
            const QRectF place = getBounds(this);
            _freeze = new platform::Bitmap(getBitmapData(), true);
            _freeze->setPosition(place.x(), place.y());
            _freeze->setScaleX(place.width() / _freeze->image().width());
            _freeze->setScaleY(place.height() / _freeze->image().height());
            addChild(_freeze);
        }
        applyViewPort(hiddenViewPort());
        return;
    }
    // A hidden host leaves its view off screen; setVisible(true) brings it back later.
    if (isVisible())
        applyViewPort(viewPort());
    if (_freeze) {
        delete removeChild(_freeze);
        _freeze = nullptr;
    }
}

// Showing a frozen host leaves the view off screen, since the picture stands in for it until
// setFreeze(false).
void WvAbstract::setVisible(bool visible)
{
    DisplayContainer::setVisible(visible);
    if (!visible)
        applyViewPort(hiddenViewPort());
    else if (!_freeze)
        applyViewPort(viewPort());
}

QImage WvAbstract::getBitmapData()
{
    if (!m_view) {
        // At least one pixel each way, because a QImage of zero size is a null image.
        QImage grey(QSize(int(std::lround(width())), int(std::lround(height()))).expandedTo(QSize(1, 1)),
                    QImage::Format_ARGB32);
        grey.fill(QColor::fromRgba(NO_VIEW_GREY));
        return grey;
    }
    const QRect rect = viewPort();
    QImage picture(rect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    // A new QImage holds uninitialized pixels, so parts the view does not paint would otherwise
    // show garbage.
    picture.fill(Qt::white);
    m_view->drawViewPortToImage(picture);
    return picture;
}

QString WvAbstract::location() const
{
    return m_view ? m_view->location() : QString();
}

QRect WvAbstract::viewPort() const
{
    return toPixels(concatenatedTransform().mapRect(getBounds(this)));
}

QRect WvAbstract::hiddenViewPort() const
{
    QRect rect = viewPort();
    rect.moveTopLeft(QPoint(OFF_SCREEN, OFF_SCREEN));
    return rect;
}

void WvAbstract::applyViewPort(const QRect &rect)
{
    if (m_view)
        m_view->setViewPort(rect);
}

// Skips hidden and frozen hosts; otherwise a mere setX() would bring the parked view back on
// screen.
void WvAbstract::applyIfLive()
{
    if (!_freeze && isVisible())
        applyViewPort(viewPort());
}

void WvAbstract::forward(platform::WebViewEvent &e)
{
    WvEvent event(e);
    platform::Log::line(QStringLiteral("WvEvent %1 %2 %3").arg(event.type()).arg(event.code()).arg(event.data()));
    dispatchEvent(event);
    // Listeners that cancel through the plain Event interface reach only
    // the forwarded event; carry their decision to the view's event.
    if (event.isDefaultPrevented())
        e.preventDefault();
    if (event.isImmediatePropagationStopped())
        e.stopImmediatePropagation();
    else if (event.isPropagationStopped())
        e.stopPropagation();
}
