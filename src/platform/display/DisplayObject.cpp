/*
 * Keeps an object's placement and effects and turns them into transforms, bounds, hit tests and
 * pixels. Placement setters store a value and call transformChanged(), which starts marking
 * pictures stale at the parent, while changes to the object's own pixels start at the object
 * through invalidate(). Painting enters at paintWithEffects(), which either paints directly or
 * shows a picture made by renderOffscreen(). The base paint(), boundsThrough() and hitsShape()
 * draw and report nothing, so real geometry comes from overrides.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayContainer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

DisplayObject::DisplayObject(QObject *parent) : EventDispatcher(parent) {}

DisplayObject::~DisplayObject()
{
    // The parent lists its children as raw pointers, so it has to hear of this before the object
    // is gone.
    if (m_parent)
        m_parent->forgetChild(this);
}

void DisplayObject::setX(qreal x)
{
    m_x = x;
    transformChanged();
}

void DisplayObject::setY(qreal y)
{
    m_y = y;
    transformChanged();
}

void DisplayObject::setPosition(qreal x, qreal y)
{
    m_x = x;
    m_y = y;
    transformChanged();
}

void DisplayObject::setScaleX(qreal s)
{
    m_scaleX = s;
    transformChanged();
}

void DisplayObject::setScaleY(qreal s)
{
    m_scaleY = s;
    transformChanged();
}

void DisplayObject::setScale(qreal s)
{
    m_scaleX = m_scaleY = s;
    transformChanged();
}

void DisplayObject::setAlpha(qreal a)
{
    m_alpha = a;
    transformChanged();
}

void DisplayObject::setVisible(bool visible)
{
    m_visible = visible;
    transformChanged();
}

Stage *DisplayObject::stage() const
{
    // Climbs the parents until an override answers; a chain that ends without one gives null.
    return m_parent ? m_parent->stage() : nullptr;
}

QTransform DisplayObject::localTransform() const
{
    // Scales first, then moves: with scaleX 2 and x 5, the point 10 lands at 25.
    return QTransform(m_scaleX, 0, 0, m_scaleY, m_x, m_y);
}

QTransform DisplayObject::concatenatedTransform() const
{
    // Qt applies the left factor first, so each parent is multiplied on the right. A child at x 10
    // in a parent with scaleX 2 and x 5 has its origin at 10 * 2 + 5 = 25.
    QTransform t = localTransform();
    for (const DisplayObject *p = m_parent; p; p = p->displayParent())
        t *= p->localTransform();
    return t;
}

QPointF DisplayObject::localToGlobal(const QPointF &p) const
{
    return concatenatedTransform().map(p);
}

QPointF DisplayObject::globalToLocal(const QPointF &p) const
{
    return concatenatedTransform().inverted().map(p);
}

QRectF DisplayObject::getBounds(const DisplayObject *targetSpace) const
{
    // The identity stays for a null target or the object itself. Otherwise the path runs up to the
    // root and back down into the target, which is meaningful only when both share a root.
    QTransform toTarget;
    if (targetSpace && targetSpace != this)
        toTarget = concatenatedTransform() * targetSpace->concatenatedTransform().inverted();
    return boundsThrough(toTarget);
}

qreal DisplayObject::width() const
{
    return boundsThrough(localTransform()).width();
}

qreal DisplayObject::height() const
{
    return boundsThrough(localTransform()).height();
}

bool DisplayObject::hitTestPoint(qreal x, qreal y, bool shapeFlag) const
{
    const QPointF global(x, y);
    if (!shapeFlag)
        return boundsThrough(concatenatedTransform()).contains(global);
    // A zero scale anywhere up the chain leaves no inverse, and Qt would return the identity
    // instead; such an object has no drawn point to hit.
    bool invertible = false;
    const QTransform toLocal = concatenatedTransform().inverted(&invertible);
    return invertible && hitsShape(toLocal.map(global));
}

QRectF DisplayObject::boundsThrough(const QTransform &) const
{
    return {};
}

bool DisplayObject::hitsShape(const QPointF &) const
{
    return false;
}

QImage DisplayObject::drawToImage(QSize size, const QTransform &transform, QColor background)
{
    // Negative sizes become zero, and a zero size gives a null image, which must be returned
    // before a painter is opened on it.
    QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(background);
    QPainter painter(&image);
    preparePainter(painter);
    painter.setTransform(transform);
    paintWithEffects(painter);
    return image;
}

void DisplayObject::paint(QPainter &) {}

void DisplayObject::setFilters(const QList<GlowFilter> &filters)
{
    m_filters = filters;
    // Filters change this object's own pixels, so its own cached picture goes stale too, not just
    // its ancestors'.
    invalidate();
}

void DisplayObject::setColourOffset(int red, int green, int blue)
{
    m_colourOffset = {red, green, blue};
    invalidate();
}

void DisplayObject::addColourOffset(QImage &image) const
{
    // Premultiplied channels are already scaled by alpha, so the offset is added to straight
    // colours and the image converted back afterwards. Red 200 with an offset of 100 is held at
    // 255.
    image.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0)
                continue;
            line[x] = qRgba(std::clamp(qRed(p) + m_colourOffset[0], 0, 255),
                            std::clamp(qGreen(p) + m_colourOffset[1], 0, 255),
                            std::clamp(qBlue(p) + m_colourOffset[2], 0, 255), qAlpha(p));
        }
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

void DisplayObject::setCacheAsBitmap(bool on)
{
    m_cacheAsBitmap = on;
    // Frees the old picture. The empty cache has scale 0, which no paintable scale matches.
    m_cache = Cache{};
    invalidate();
}

QImage DisplayObject::renderOffscreen(qreal sx, qreal sy, QPoint *origin)
{
    // The area is in the object's own units; each filter widens what the previous one left.
    QRectF area = boundsThrough(QTransform());
    for (const GlowFilter &f : std::as_const(m_filters))
        area = f.extent(area);
    // Rounds outwards so partly covered edge pixels are kept: 0.5 to 2.2 units at scale 2 is 1 to
    // 4.4 pixels, giving pixels 1 up to 5.
    const QRect pixels = QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy).toAlignedRect();
    *origin = pixels.topLeft();
    if (pixels.isEmpty())
        return {};
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    {
        // This painter must end before the filters below replace the image it draws on.
        QPainter p(&image);
        preparePainter(p);
        // Points are scaled first and shifted after, so the shift is in pixels: unit 3 at scale 2
        // with the left edge at 4 lands on column 2.
        p.translate(-pixels.topLeft());
        p.scale(sx, sy);
        paint(p);
    }
    for (const GlowFilter &f : std::as_const(m_filters))
        image = f.apply(image, sx, sy);
    // Runs after the filters, so the glow is tinted along with the drawing.
    if (m_colourOffset != std::array<int, 3>{0, 0, 0})
        addColourOffset(image);
    return image;
}

void DisplayObject::paintWithEffects(QPainter &painter)
{
    if (m_filters.isEmpty() && !m_cacheAsBitmap && m_colourOffset == std::array<int, 3>{0, 0, 0}) {
        paint(painter);
        return;
    }
    // The tree only scales and moves, so the transform to the device's
    // pixels has the number of pixels per unit on its diagonal.
    const QTransform toDevice = painter.deviceTransform();
    const qreal sx = std::abs(toDevice.m11()), sy = std::abs(toDevice.m22());
    // A flattened, rotated or sheared transform has no usable pixel scale per axis, so the content
    // is painted directly, without filters, offset or cache.
    if (sx <= 0 || sy <= 0 || toDevice.m12() != 0 || toDevice.m21() != 0) {
        paint(painter);
        return;
    }
    QImage image;
    QPoint origin;
    // Only the scale is compared, so moving the object reuses the picture while resizing it
    // renders a new one.
    if (m_cacheAsBitmap && !m_cacheDirty && m_cache.sx == sx && m_cache.sy == sy) {
        image = m_cache.image;
        origin = m_cache.origin;
    } else {
        image = renderOffscreen(sx, sy, &origin);
        if (m_cacheAsBitmap) {
            // An empty result is stored as well, so nothing is rendered again until something
            // changes.
            m_cache = Cache{image, origin, sx, sy};
            m_cacheDirty = false;
        }
    }
    if (image.isNull())
        return;
    painter.save();
    // One picture pixel on one device pixel, at whole device pixels, through
    // whatever scaling the paint device itself applies (a window's pixel
    // ratio).
    const QTransform deviceOwn = painter.worldTransform().inverted() * toDevice;
    // The device's own scaling is applied after this transform, so its inverse is built in to
    // cancel it. With a pixel ratio of 2 and an offset of 10.4, the world offset is 5 and the
    // picture lands on device pixel 10.
    painter.setWorldTransform(QTransform::fromTranslate(std::round(toDevice.dx()), std::round(toDevice.dy())) *
                              deviceOwn.inverted());
    painter.drawImage(origin, image);
    painter.restore();
}

void DisplayObject::setMask(DisplayObject *mask)
{
    if (mask == m_mask)
        return;
    if (m_mask)
        m_mask->m_maskedObject.clear();
    m_mask = mask;
    if (mask) {
        // A mask serves one object at a time, so the object it clipped before loses it; otherwise
        // the two links would disagree.
        if (mask->m_maskedObject)
            mask->m_maskedObject->m_mask.clear();
        mask->m_maskedObject = this;
        // The mask stops being drawn itself, so the pictures holding it are stale too.
        mask->transformChanged();
    }
    transformChanged();
}

QRectF DisplayObject::maskArea() const
{
    if (!m_mask)
        return {};
    bool invertible = false;
    const QTransform toThis = concatenatedTransform().inverted(&invertible);
    if (!invertible)
        return QRectF(0, 0, 0, 0);
    // The mask may sit elsewhere in the tree, so its bounds go through the root and back into this
    // space.
    const QRectF area = m_mask->boundsThrough(m_mask->concatenatedTransform() * toThis);
    return area.isNull() ? QRectF(0, 0, 0, 0) : area;
}

void DisplayObject::preparePainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

EventDispatcher *DisplayObject::bubbleParent() const
{
    return m_parent;
}

void DisplayObject::invalidate()
{
    // Each ancestor's cached picture may contain this drawing, so the mark climbs all the way up.
    m_cacheDirty = true;
    if (m_parent)
        m_parent->invalidate();
}

void DisplayObject::transformChanged()
{
    // The own cached picture holds no position, alpha or visibility and stays valid. Without a
    // parent the object's own invalidate() runs, so an override there still hears of the change.
    if (m_parent)
        m_parent->invalidate();
    else
        invalidate();
}

} // namespace platform

#include "moc_DisplayObject.cpp"
