#pragma once

#include "platform/display/DisplayObject.h"

#include <QImage>
#include <QRectF>

// The still picture that stands in for a frozen host's view, drawn over
// the rectangle it was given.
class WvStill : public platform::DisplayObject {
    Q_OBJECT
public:
    WvStill(QImage image, const QRectF &rect, QObject *parent = nullptr);

    const QImage &image() const { return m_image; }
    const QRectF &rect() const { return m_rect; }

    void paint(QPainter &painter) override;

private:
    QImage m_image;
    QRectF m_rect;
};
