#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace platform {

// A record of vector drawing commands: fills and lines of rectangles,
// rounded rectangles, circles, ellipses, polygons and line paths. Colours
// are 0xRRGGBB with a separate alpha (0..1). A fill or line style applies to
// the shapes drawn after it; lineTo segments collect into one path that is
// closed for filling. The owner repaints whenever the record changes.
class Graphics {
public:
    explicit Graphics(std::function<void()> changed = {});
    // Bound to its owner's repaint, so never copied.
    Q_DISABLE_COPY_MOVE(Graphics)

    void clear();
    void beginFill(quint32 rgb, qreal alpha = 1);
    void endFill();
    // thickness <= 0 (or NaN) turns lines off.
    void lineStyle(qreal thickness = 0, quint32 rgb = 0, qreal alpha = 1);

    void drawRect(qreal x, qreal y, qreal w, qreal h);
    // The corners are quarters of an ellipse of ellipseW by ellipseH
    // (ellipseH < 0 means the same as ellipseW).
    void drawRoundRect(qreal x, qreal y, qreal w, qreal h, qreal ellipseW, qreal ellipseH = -1);
    void drawCircle(qreal x, qreal y, qreal radius);
    void drawEllipse(qreal x, qreal y, qreal w, qreal h);
    void drawPolygon(const QPolygonF &points);
    void moveTo(qreal x, qreal y);
    void lineTo(qreal x, qreal y);

    bool isEmpty() const;
    // Bounds of everything drawn, lines included; empty when nothing is.
    QRectF bounds() const;
    // Whether the point falls on a filled area or on a line.
    bool contains(const QPointF &p) const;
    void paint(QPainter &painter) const;

private:
    struct Item {
        QPainterPath path;
        std::optional<QColor> fill;
        std::optional<QPen> pen;
    };

    // Calls f on every drawn item, the lines in progress last (as flushing
    // them would add them), until f returns true; returns whether it did.
    template <class F>
    bool forEachItem(F f) const
    {
        for (const Item &item : m_items) {
            if (f(item))
                return true;
        }
        return !m_lines.isEmpty() && (m_fill || m_pen) && f(Item{m_lines, m_fill, m_pen});
    }

    void addShape(const QPainterPath &path);
    void flushLines();
    void notify();

    QList<Item> m_items;
    std::optional<QColor> m_fill;
    std::optional<QPen> m_pen;
    QPainterPath m_lines; // lineTo path in progress
    QPointF m_penAt;
    std::function<void()> m_changed;
};

} // namespace platform
