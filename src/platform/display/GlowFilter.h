#pragma once

#include <QImage>
#include <QRectF>

namespace platform {

// An outer glow: the shape of what is drawn (its opacity), blurred by a box
// of blurX by blurY units `quality` times, made `strength` times stronger,
// tinted with the colour (0xRRGGBB) at `alpha`, and laid under the drawing.
class GlowFilter {
public:
    explicit GlowFilter(quint32 color = 0xFF0000, qreal alpha = 1, qreal blurX = 6, qreal blurY = 6,
                        qreal strength = 2, int quality = 1);

    quint32 color() const { return m_color; }
    qreal alpha() const { return m_alpha; }
    qreal blurX() const { return m_blurX; }
    qreal blurY() const { return m_blurY; }
    qreal strength() const { return m_strength; }
    int quality() const { return m_quality; }

    // The area the filtered drawing of `rect` covers: `rect` grown by the
    // blur's reach on every side.
    QRectF extent(const QRectF &rect) const;
    // The glow of `source` with `source` over it, for a picture drawn at
    // scaleX by scaleY pixels per unit. The picture must already have room
    // for the reach.
    QImage apply(const QImage &source, qreal scaleX = 1, qreal scaleY = 1) const;

    bool operator==(const GlowFilter &) const = default;

private:
    quint32 m_color;
    qreal m_alpha;
    qreal m_blurX;
    qreal m_blurY;
    qreal m_strength;
    int m_quality;
};

} // namespace platform
