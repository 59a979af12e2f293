#pragma once

#include "platform/events/EventDispatcher.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

namespace platform {

class DisplayContainer;
class Stage;

// A node of the display tree: position, scale, alpha and visibility relative
// to its parent. Bubbling events travel up through display parents.
class DisplayObject : public EventDispatcher {
    Q_OBJECT
public:
    explicit DisplayObject(QObject *parent = nullptr);
    ~DisplayObject() override;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    qreal x() const { return m_x; }
    qreal y() const { return m_y; }
    void setX(qreal x);
    void setY(qreal y);
    void setPosition(qreal x, qreal y);
    qreal scaleX() const { return m_scaleX; }
    qreal scaleY() const { return m_scaleY; }
    void setScaleX(qreal s);
    void setScaleY(qreal s);
    void setScale(qreal s);
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal a);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    DisplayContainer *displayParent() const { return m_parent; }
    // The root surface this object is on, or null when it is not on one.
    virtual Stage *stage() const;

    // The transform from this object's space to its parent's.
    QTransform localTransform() const;
    // The transform from this object's space to the root surface's.
    QTransform concatenatedTransform() const;
    QPointF localToGlobal(const QPointF &p) const;
    QPointF globalToLocal(const QPointF &p) const;

    // Paints this object (already transformed into its own space).
    virtual void paint(QPainter &painter);

protected:
    EventDispatcher *bubbleParent() const override;
    // Called when something that changes the picture has changed; the
    // root surface turns it into one repaint request.
    virtual void invalidate();

private:
    friend class DisplayContainer;
    QString m_name;
    qreal m_x = 0, m_y = 0;
    qreal m_scaleX = 1, m_scaleY = 1;
    qreal m_alpha = 1;
    bool m_visible = true;
    DisplayContainer *m_parent = nullptr;
};

} // namespace platform
