/*
 * Records shapes together with the fill and pen in force when they were added, then replays them
 * for bounds, hit tests and painting. Finished shapes enter through addShape(), while lineTo()
 * collects a path that flushLines() stores before a style changes or another shape arrives, which
 * keeps the drawing order. Reads visit the unfinished path through forEachItem() without storing
 * it, so they leave the record unchanged.
 */
#include "platform/display/Graphics.h"

#include "platform/display/Colour.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace platform {

namespace {
QColor colour(quint32 rgb, qreal alpha)
{
    QColor c = rgbColour(rgb);
    // NaN would pass through the clamp, since its comparisons are false, so it is treated as
    // opaque first.
    c.setAlphaF(float(std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0)));
    return c;
}
} // namespace

Graphics::Graphics(std::function<void()> changed) : m_changed(std::move(changed)) {}

void Graphics::clear()
{
    m_items.clear();
    // Styles and the pen position go too, so shapes drawn after a clear need a new fill or line
    // style to be recorded.
    m_fill.reset();
    m_pen.reset();
    m_lines = QPainterPath();
    m_penAt = QPointF();
    notify();
}

void Graphics::beginFill(quint32 rgb, qreal alpha)
{
    // Lines collected so far belong to the old fill and must be stored before it is replaced.
    flushLines();
    m_fill = colour(rgb, alpha);
}

void Graphics::endFill()
{
    flushLines();
    m_fill.reset();
}

void Graphics::lineStyle(qreal thickness, quint32 rgb, qreal alpha)
{
    flushLines();
    // Written as a negation so that NaN, which fails the comparison, lands here as well.
    if (!(thickness > 0)) {
        m_pen.reset();
        return;
    }
    QPen pen(colour(rgb, alpha), thickness);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    m_pen = pen;
}

void Graphics::drawRect(qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath path;
    path.addRect(QRectF(x, y, w, h));
    addShape(path);
}

void Graphics::drawRoundRect(qreal x, qreal y, qreal w, qreal h, qreal ellipseW, qreal ellipseH)
{
    if (ellipseH < 0)
        ellipseH = ellipseW;
    // A negative width or height is turned round, so the upper limits of the clamps below cannot
    // fall under zero.
    const QRectF r = QRectF(x, y, w, h).normalized();
    // Corners never exceed half a side: ellipseW 30 on a width of 20 gives a radius of 10.
    const qreal rx = std::clamp(ellipseW / 2, 0.0, r.width() / 2);
    const qreal ry = std::clamp(ellipseH / 2, 0.0, r.height() / 2);
    QPainterPath path;
    if (rx > 0 && ry > 0)
        path.addRoundedRect(r, rx, ry);
    else
        path.addRect(r);
    addShape(path);
}

void Graphics::drawCircle(qreal x, qreal y, qreal radius)
{
    QPainterPath path;
    path.addEllipse(QPointF(x, y), radius, radius);
    addShape(path);
}

void Graphics::drawEllipse(qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    addShape(path);
}

void Graphics::drawPolygon(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    // Closing makes the pen draw the edge from the last point back to the first.
    path.closeSubpath();
    addShape(path);
}

void Graphics::moveTo(qreal x, qreal y)
{
    m_penAt = QPointF(x, y);
    // With no path in progress only the position is kept, and lineTo() starts from it; moving
    // alone draws nothing.
    if (!m_lines.isEmpty())
        m_lines.moveTo(m_penAt);
}

void Graphics::lineTo(qreal x, qreal y)
{
    if (m_lines.isEmpty())
        m_lines.moveTo(m_penAt);
    m_penAt = QPointF(x, y);
    m_lines.lineTo(m_penAt);
    notify();
}

void Graphics::addShape(const QPainterPath &path)
{
    // Pending lines were drawn earlier, so they are stored first and stay below this shape.
    flushLines();
    // Without a fill or pen the shape is dropped, so it adds neither bounds nor hits.
    if (!m_fill && !m_pen)
        return;
    m_items.append({path, m_fill, m_pen});
    notify();
}

void Graphics::flushLines()
{
    if (m_lines.isEmpty())
        return;
    QPainterPath path = m_lines;
    // Emptied even when no style is set; such lines are dropped. No notice is sent, because
    // lineTo() already gave one for each segment.
    m_lines = QPainterPath();
    if (m_fill || m_pen)
        m_items.append({path, m_fill, m_pen});
}

bool Graphics::isEmpty() const
{
    return m_items.isEmpty() && m_lines.isEmpty();
}

QRectF Graphics::bounds() const
{
    QRectF out;
    forEachItem([&out](const Item &item) {
        QRectF r = item.path.boundingRect();
        if (item.pen) {
            // Half the line lies outside the path: a rectangle 10 wide with a 4 thick line covers
            // 14.
            const qreal h = item.pen->widthF() / 2;
            r.adjust(-h, -h, h, h);
        }
        out = out.isNull() ? r : out.united(r);
        // Returning false keeps the walk going through the remaining items.
        return false;
    });
    return out;
}

bool Graphics::contains(const QPointF &p) const
{
    return forEachItem([&p](const Item &item) {
        if (item.fill && item.path.contains(p))
            return true;
        if (item.pen) {
            // Turns the line into the outline of its full thickness, so points beside the path but
            // on the line count.
            QPainterPathStroker stroker(*item.pen);
            return stroker.createStroke(item.path).contains(p);
        }
        return false;
    });
}

void Graphics::paint(QPainter &painter) const
{
    forEachItem([&painter](const Item &item) {
        // Fully transparent fills still count for hits but paint nothing.
        if ((!item.fill || item.fill->alpha() == 0) && (!item.pen || item.pen->color().alpha() == 0))
            return false;
        // Pen and brush are both set for each item, as the painter would otherwise keep those of
        // the previous one.
        painter.setPen(item.pen ? *item.pen : QPen(Qt::NoPen));
        painter.setBrush(item.fill ? QBrush(*item.fill) : QBrush(Qt::NoBrush));
        painter.drawPath(item.path);
        return false;
    });
}

void Graphics::notify()
{
    // The callback is optional, and calling an empty std::function throws.
    if (m_changed)
        m_changed();
}

} // namespace platform
