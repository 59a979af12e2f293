#pragma once

#include "platform/display/GlowFilter.h"
#include "platform/events/EventDispatcher.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <array>

class QPainter;

namespace platform {

class DisplayContainer;
class Stage;

// A node of the display tree: position, scale, alpha and visibility relative
// to its parent. Bubbling events travel up through display parents.
//
// Pointer input goes to interactive objects (containers, text fields); a hit
// on a plain picture or shape goes to the container that holds it. An object
// with mouseEnabled off receives no pointer events itself: hits on it pass
// through to what lies below.
class DisplayObject : public EventDispatcher {
    Q_OBJECT
public:
    // Sent to an object and each of its descendants when removeChild() takes
    // it off a tree that is on the root surface.
    static inline const QString REMOVED_FROM_STAGE = QStringLiteral("removedFromStage");
    // Sent to an object and each of its descendants when addChild() puts it
    // on a tree that is on the root surface, from off it.
    static inline const QString ADDED_TO_STAGE = QStringLiteral("addedToStage");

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

    // Pointer input flags. The host shows a pointing hand over an object
    // that receives the pointer while buttonMode and useHandCursor are on.
    bool mouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    bool buttonMode() const { return m_buttonMode; }
    void setButtonMode(bool on) { m_buttonMode = on; }
    bool useHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool on) { m_useHandCursor = on; }
    // Effects drawn with the object and its descendants, in order.
    const QList<GlowFilter> &filters() const { return m_filters; }
    void setFilters(const QList<GlowFilter> &filters);
    // Added to the red, green and blue of every drawn pixel of the object
    // and its descendants (each held within 0..255); transparency stays.
    std::array<int, 3> colourOffset() const { return m_colourOffset; }
    void setColourOffset(int red, int green, int blue);
    // When on, the object and its descendants are drawn once into a picture
    // at the resolution they are shown at, and that picture is shown until
    // something inside changes. For static layers.
    bool cacheAsBitmap() const { return m_cacheAsBitmap; }
    void setCacheAsBitmap(bool on);

    // A clipping mask: the object and its descendants are drawn, and take
    // the pointer, only inside the mask's bounds. The mask itself is then
    // neither drawn nor hit. Null removes the mask.
    DisplayObject *mask() const { return m_mask; }
    void setMask(DisplayObject *mask);
    bool isMask() const { return !m_maskedObject.isNull(); }
    // The mask's bounds in this object's space; null without a mask.
    QRectF maskArea() const;

    // Whether the object can be the target of pointer events.
    virtual bool isInteractive() const { return false; }

    // The rectangle around this object and all its descendants (hidden ones
    // included), in the space of `targetSpace`; null means this object's own
    // space. A null rectangle when nothing is drawn.
    QRectF getBounds(const DisplayObject *targetSpace) const;
    // The size of the bounds in the parent's space (scale included).
    qreal width() const;
    qreal height() const;
    // Whether a point in root-surface coordinates falls inside the bounds or,
    // with shapeFlag, on something actually drawn (hidden parts excluded).
    bool hitTestPoint(qreal x, qreal y, bool shapeFlag = false) const;

    // Paints this object's content and descendants into a new picture of
    // `size`, through `transform` from this object's space, on `background`.
    // The object's own position, scale, alpha and visibility are not applied
    // (it is drawn as if at the origin, shown, opaque), its filters are;
    // so are its descendants'. The same painting as the window's.
    QImage drawToImage(QSize size, const QTransform &transform = {}, QColor background = Qt::transparent);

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
    // Paints this object with its filters or from its cached picture.
    void paintWithEffects(QPainter &painter);
    // The render settings every painting of the tree uses.
    static void preparePainter(QPainter &painter);

    // Bounds of the object and its descendants through `toTarget`.
    virtual QRectF boundsThrough(const QTransform &toTarget) const;
    // Whether a point in this object's space is on something drawn by it or
    // a shown descendant.
    virtual bool hitsShape(const QPointF &local) const;

protected:
    EventDispatcher *bubbleParent() const override;
    // Called when something that changes the picture has changed; the
    // root surface turns it into one repaint request.
    virtual void invalidate();

private:
    // The object's own position, scale, alpha or visibility changed: the
    // parent's picture changes, not this object's.
    void transformChanged();
    // The filtered drawing as a picture in device pixels, placed at
    // `origin` of the painter's untransformed (but translated) space.
    QImage renderOffscreen(qreal sx, qreal sy, QPoint *origin);
    void addColourOffset(QImage &image) const;

    friend class DisplayContainer;
    QString m_name;
    qreal m_x = 0, m_y = 0;
    qreal m_scaleX = 1, m_scaleY = 1;
    qreal m_alpha = 1;
    bool m_visible = true;
    bool m_mouseEnabled = true;
    bool m_buttonMode = false;
    bool m_useHandCursor = true;
    QList<GlowFilter> m_filters;
    bool m_cacheAsBitmap = false;
    std::array<int, 3> m_colourOffset{0, 0, 0};
    struct Cache {
        QImage image;
        QPoint origin;
        qreal sx = 0, sy = 0;
    };
    Cache m_cache;
    bool m_cacheDirty = true;
    DisplayContainer *m_parent = nullptr;
    QPointer<DisplayObject> m_mask;
    QPointer<DisplayObject> m_maskedObject;
};

} // namespace platform
