#pragma once

#include "platform/display/DisplayObject.h"

#include <QColor>
#include <QRectF>

// The background of a web view host: one filled rectangle that gives the
// host its size.
class WvBackground : public platform::DisplayObject {
    Q_OBJECT
public:
    WvBackground(const QRectF &rect, QColor colour, QObject *parent = nullptr);

    // The rectangle in the host's space, after this object's scale.
    QRectF boundsInParent() const;
    const QRectF &rect() const { return m_rect; }
    const QColor &colour() const { return m_colour; }

    void paint(QPainter &painter) override;

private:
    QRectF m_rect;
    QColor m_colour;
};
