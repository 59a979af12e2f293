#pragma once

#include "platform/display/DisplayObject.h"

#include <QImage>

namespace platform {

// A display object that shows a picture with its top-left corner at the
// origin, one picture pixel per unit. With smoothing the picture is
// filtered when scaled. Like a shape, it is not a pointer target itself.
class Bitmap : public DisplayObject {
    Q_OBJECT
public:
    explicit Bitmap(QImage image = {}, bool smoothing = false, QObject *parent = nullptr);
    ~Bitmap() override;

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool on);

    void paint(QPainter &painter) override;
    QRectF boundsThrough(const QTransform &toTarget) const override;
    // The whole picture rectangle counts, transparent pixels included.
    bool hitsShape(const QPointF &local) const override;

private:
    QImage m_image;
    bool m_smoothing;
};

} // namespace platform
