/*
 * Turns the stage's full-screen size and the descriptor's orientation into the numbers the screen
 * is laid out with. The constructor fixes the design size when the descriptor declares an
 * orientation; otherwise screenIsLandscape() decides both orientation and size on each read, so
 * the two follow a turn of the screen together. deviceScale() sets device pixels against that
 * design size, and visibleBounds() uses the scale to bring the screen back into design units.
 */
#include "Layout.h"

#include "RootSurface.h"

#include "platform/app/Platform.h"
#include "platform/display/Stage.h"

#include <memory>

namespace {
const QString PORTRAIT = QStringLiteral("portrait");
const QString LANDSCAPE = QStringLiteral("landscape");
} // namespace

Layout &Layout::that()
{
    // One per root surface: a run has exactly one; a new surface given to
    // RootSurface::init (a fresh start in the same process) gets its own.
    static std::unique_ptr<Layout> layout;
    // A different stage destroys the old Layout, so a reference from that() must not be kept
    // across RootSurface::init.
    if (!layout || layout->m_stage != RootSurface::stage())
        layout = std::make_unique<Layout>(RootSurface::stage());
    return *layout;
}

Layout::Layout(platform::Stage *stage) : m_stage(stage)
{
    const QString declared = xmlAspectRatio();
    if (declared == PORTRAIT)
        m_fixedSize = &PORTRAIT_SIZE;
    else if (declared == LANDSCAPE)
        m_fixedSize = &LANDSCAPE_SIZE;
}

platform::Stage *Layout::stage() const
{
    return m_stage;
}

QString Layout::xmlAspectRatio() const
{
    auto *p = platform::Platform::current();
    return p ? p->descriptor().aspectRatio() : QString();
}

bool Layout::xmlHightDisplayResolution() const
{
    auto *p = platform::Platform::current();
    return p && p->descriptor().requestedDisplayResolution() == QLatin1String("high");
}

QString Layout::aspectRatio() const
{
    const QString declared = xmlAspectRatio();
    if (declared == PORTRAIT || declared == LANDSCAPE)
        return declared;
    return screenIsLandscape() ? LANDSCAPE : PORTRAIT;
}

bool Layout::isPORTRAIT() const
{
    return aspectRatio() == PORTRAIT;
}

bool Layout::isLANDSCAPE() const
{
    return aspectRatio() == LANDSCAPE;
}

const Size &Layout::size() const
{
    if (m_fixedSize)
        return *m_fixedSize;
    return screenIsLandscape() ? LANDSCAPE_SIZE : PORTRAIT_SIZE;
}

Size Layout::deviceSize() const
{
    if (!m_stage)
        return Size();
    return Size(m_stage->fullScreenWidth(), m_stage->fullScreenHeight());
}

double Layout::deviceScale() const
{
    const Size device = deviceSize();
    const Size &design = size();
    return isPORTRAIT() ? device.height / design.height : device.width / design.width;
}

QRectF Layout::safeBounds() const
{
    const Size &design = size();
    if (isPORTRAIT())
        return QRectF(PORTRAIT_SAFE_MARGIN, 0, design.width - 2 * PORTRAIT_SAFE_MARGIN, design.height);
    return QRectF(0, LANDSCAPE_SAFE_MARGIN, design.width, design.height - 2 * LANDSCAPE_SAFE_MARGIN);
}

QRectF Layout::visibleBounds() const
{
    const double s = deviceScale();
    const Size device = deviceSize();
    const Size &design = size();
    // The design's long side fits the screen exactly; the short side takes the screen's extent in
    // design units. On a 1080 by 1920 portrait screen s is 1920 / 1920 = 1, w is 1440 + (1080 -
    // 1440) / 1 = 1080 and x is (1440 - 1080) / 2 = 180, which is just the area of safeBounds().
    double w = design.width;
    double h = design.height;
    if (isPORTRAIT())
        w = design.width + (device.width - design.width * s) / s;
    else
        h = design.height + (device.height - design.height * s) / s;
    return QRectF((design.width - w) / 2, (design.height - h) / 2, w, h);
}

bool Layout::screenIsLandscape() const
{
    const Size device = deviceSize();
    return device.width >= device.height;
}
