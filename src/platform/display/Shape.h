#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A display object that shows vector drawing only. It is not a pointer
// target itself: hits on it go to the container holding it.
class Shape : public DisplayObject {
    Q_OBJECT
public:
    explicit Shape(QObject *parent = nullptr);
    ~Shape() override;

    Graphics &graphics() { return m_graphics; }
    const Graphics &graphics() const { return m_graphics; }

    void paint(QPainter &painter) override;
    QRectF boundsThrough(const QTransform &toTarget) const override;
    bool hitsShape(const QPointF &local) const override;

private:
    Graphics m_graphics;
};

} // namespace platform
