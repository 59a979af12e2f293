/*
 * Turns a picture's opacity into a blurred, tinted glow and draws the picture over it. apply()
 * copies the alpha into a float plane, runs boxPass() along rows and then columns once per quality
 * step, and colours the result. The output keeps the source's size, so callers reserve the margin
 * given by extent() before drawing.
 */
#include "platform/display/GlowFilter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {
// One pass of a box blur of `radius` pixels either side along rows (step 1)
// or columns (step = width) of a float plane.
void boxPass(std::vector<float> &plane, int width, int height, int radius, bool rows)
{
    if (radius <= 0)
        return;
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    const int step = rows ? 1 : width;
    // Pixels beyond the ends count as zero but still divide the sum, so opacity fades at the
    // picture's edges.
    const float window = float(2 * radius + 1);
    // Results overwrite the plane in place, while later sums still need the original values, hence
    // the copy.
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        float *base = plane.data() + (rows ? size_t(l) * size_t(width) : size_t(l));
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = base[size_t(i) * size_t(step)];
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0.f;
        for (int i = 0; i < length; ++i) {
            base[size_t(i) * size_t(step)] = sum / window;
            // Slides the running sum instead of adding up each window, so the cost does not grow
            // with the radius. At i 5 with radius 2, pixel 3 leaves and pixel 8 enters.
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}
} // namespace

GlowFilter::GlowFilter(quint32 color, qreal alpha, qreal blurX, qreal blurY, qreal strength, int quality)
    : m_color(color & 0xFFFFFF), m_alpha(std::clamp(alpha, 0.0, 1.0)), m_blurX(std::max(0.0, blurX)),
      m_blurY(std::max(0.0, blurY)), m_strength(std::max(0.0, strength)), m_quality(std::clamp(quality, 1, 15))
{
}

QRectF GlowFilter::extent(const QRectF &rect) const
{
    // Each pass spreads by half the blur: blurX 6 at quality 2 reaches 6 units.
    const qreal dx = std::ceil(m_quality * m_blurX / 2), dy = std::ceil(m_quality * m_blurY / 2);
    return rect.adjusted(-dx, -dy, dx, dy);
}

QImage GlowFilter::apply(const QImage &source, qreal scaleX, qreal scaleY) const
{
    if (source.isNull())
        return source;
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    std::vector<float> plane(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x)
            plane[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(row[x])) / 255.f;
    }
    // The blur is in units, the plane in pixels: blurX 6 at scaleX 2 gives a radius of 6.
    const int rx = int(std::lround(m_blurX * scaleX / 2)), ry = int(std::lround(m_blurY * scaleY / 2));
    for (int pass = 0; pass < m_quality; ++pass) {
        boxPass(plane, w, h, rx, true);
        boxPass(plane, w, h, ry, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const int r = int((m_color >> 16) & 0xFF), g = int((m_color >> 8) & 0xFF), b = int(m_color & 0xFF);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Strength is capped at full opacity before alpha scales it: 0.4 at strength 2 and
            // alpha 0.5 gives 0.4, stored as 102.
            const float a = std::min(1.f, plane[size_t(y) * size_t(w) + size_t(x)] * float(m_strength)) * float(m_alpha);
            const int a8 = int(std::lround(a * 255.f));
            // The format is premultiplied, so each channel is scaled by the opacity and cannot
            // exceed it.
            row[x] = qRgba(r * a8 / 255, g * a8 / 255, b * a8 / 255, a8);
        }
    }
    QPainter painter(&out);
    painter.drawImage(0, 0, src);
    return out;
}

} // namespace platform
