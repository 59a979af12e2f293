#pragma once

#include "Size.h"

#include <QPointer>
#include <QRectF>
#include <QString>

namespace platform {
class Stage;
}

// The fixed design canvas (1440 by 1920 in portrait, 1920 by 1440 in
// landscape), scaled uniformly to the screen's long side and centred, and
// what follows from it. Everything is computed on each read from the root
// surface's full-screen size and the package descriptor; only the design
// size fixed by a declared orientation is decided once, at construction.
class Layout {
public:
    static inline const Size PORTRAIT_SIZE{1440, 1920};
    static inline const Size LANDSCAPE_SIZE{1920, 1440};
    static constexpr double PORTRAIT_SAFE_MARGIN = 180;
    static constexpr double LANDSCAPE_SAFE_MARGIN = 180;

    // The singleton, on the root surface of Common::stage(); created on
    // first use.
    static Layout &that();

    explicit Layout(platform::Stage *stage);

    platform::Stage *stage() const;

    // The descriptor's initialWindow/aspectRatio: "" when missing, null when
    // the descriptor cannot be read.
    QString xmlAspectRatio() const;
    // initialWindow/requestedDisplayResolution is "high".
    bool xmlHightDisplayResolution() const;
    // "portrait" or "landscape": the declared one, else the screen's shape
    // (a square screen is landscape).
    QString aspectRatio() const;
    bool isPORTRAIT() const;
    bool isLANDSCAPE() const;
    // The design size: fixed by a declared orientation, else following the
    // screen's shape. One of the two static records.
    const Size &size() const;
    // The full-screen size in device pixels.
    Size deviceSize() const;
    // Device pixels per design unit along the long side.
    double deviceScale() const;
    // The design area kept clear of the short side's margins.
    QRectF safeBounds() const;
    // The part of the design canvas that is on screen, in design units.
    QRectF visibleBounds() const;

private:
    bool screenIsLandscape() const;

    QPointer<platform::Stage> m_stage;
    const Size *m_fixedSize = nullptr;
};
