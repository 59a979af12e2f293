/*
 * Checks how Layout picks one of two design canvases, scales it to the screen and reports the
 * visible and safe parts in canvas units. TestPlatform supplies an application descriptor, which
 * may declare an orientation, and Stage supplies the screen size; Layout combines the two. A
 * declared orientation decides the canvas, otherwise the shape of the screen does, also after the
 * size has changed.
 */
#include "Layout.h"

#include "support/TestPlatform.h"

#include "platform/display/Stage.h"

#include <gtest/gtest.h>

using testsupport::TestPlatform;

namespace {
// Builds a setup that differs from the default only in its descriptor. Most callers care about the
// orientation alone, hence the default resolution.
TestPlatform::Setup declaring(const QString &aspectRatio, const QString &resolution = QStringLiteral("high"))
{
    TestPlatform::Setup setup;
    setup.descriptor = TestPlatform::descriptorXml(aspectRatio, resolution);
    return setup;
}

// Compares part by part with a small tolerance, because a scale such as 2560 / 1920 has no exact
// binary form.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}
} // namespace

TEST(LayoutTest, WorkedValuesOnBothCanvases)
{
    // Worked for 1440 x 2560: the canvas is 1440 x 1920 and the scale 2560 / 1920 = 1.333. The
    // screen then shows 1440 / 1.333 = 1080 units, starting at (1440 - 1080) / 2 = 180, and the
    // scaled canvas, 1920 pixels wide, sits at (1440 - 1920) / 2 = -240. A square screen counts as
    // landscape.
    const struct {
        QSize screen;
        const char *aspect;
        Size design;
        // Screen height / 1920 on the portrait canvas, screen width / 1920 on the landscape one,
        // as in 1200 / 1920 = 0.625.
        double scale;
        QRectF visible;
        QPointF container; // where the scaled, centred canvas sits
    } cases[] = {
        {{1080, 1920}, "portrait", Layout::PORTRAIT_SIZE, 1, {180, 0, 1080, 1920}, {-180, 0}},
        {{1440, 2560}, "portrait", Layout::PORTRAIT_SIZE, 2560.0 / 1920, {180, 0, 1080, 1920}, {-240, 0}},
        {{1536, 2048}, "portrait", Layout::PORTRAIT_SIZE, 2048.0 / 1920, {0, 0, 1440, 1920}, {0, 0}},
        {{1920, 1080}, "landscape", Layout::LANDSCAPE_SIZE, 1, {0, 180, 1920, 1080}, {0, -180}},
        {{2048, 1536}, "landscape", Layout::LANDSCAPE_SIZE, 2048.0 / 1920, {0, 0, 1920, 1440}, {0, 0}},
        // A screen wider than the canvas shows beyond its sides.
        {{1620, 1920}, "portrait", Layout::PORTRAIT_SIZE, 1, {-90, 0, 1620, 1920}, {90, 0}},
        {{1200, 1200}, "landscape", Layout::LANDSCAPE_SIZE, 0.625, {0, -240, 1920, 1920}, {0, 150}},
    };
    TestPlatform platform(declaring(QString())); // no declared orientation
    for (const auto &c : cases) {
        // The widths in the table all differ, so the width alone names the failing case.
        SCOPED_TRACE(c.screen.width());
        platform::Stage stage(c.screen);
        const Layout layout(&stage);
        EXPECT_EQ(layout.aspectRatio(), QString::fromLatin1(c.aspect));
        EXPECT_EQ(layout.size().toString(), c.design.toString());
        EXPECT_EQ(layout.deviceSize().toString(), Size(c.screen.width(), c.screen.height()).toString());
        EXPECT_NEAR(layout.deviceScale(), c.scale, 1e-12);
        expectRect(layout.visibleBounds(), c.visible);
        // The container position is in screen pixels and is worked out here from Layout's sizes
        // and scale.
        const double s = layout.deviceScale();
        EXPECT_NEAR((layout.deviceSize().width - layout.size().width * s) / 2, c.container.x(), 1e-9);
        EXPECT_NEAR((layout.deviceSize().height - layout.size().height * s) / 2, c.container.y(), 1e-9);
    }
}

TEST(LayoutTest, DeclaredOrientationFixesTheDesignSize)
{
    TestPlatform platform(declaring(QStringLiteral("landscape")));
    platform::Stage stage(QSize(1080, 1920)); // momentarily portrait
    const Layout layout(&stage);
    EXPECT_EQ(layout.xmlAspectRatio(), QStringLiteral("landscape"));
    EXPECT_EQ(layout.aspectRatio(), QStringLiteral("landscape"));
    EXPECT_TRUE(layout.isLANDSCAPE());
    EXPECT_FALSE(layout.isPORTRAIT());
    // Compares addresses: size() returns a reference to one of the two constants, not a copy.
    EXPECT_EQ(&layout.size(), &Layout::LANDSCAPE_SIZE);
    // The width sets the scale of the landscape canvas even while the screen is upright: 1080 /
    // 1920 = 0.5625.
    EXPECT_DOUBLE_EQ(layout.deviceScale(), 1080.0 / 1920);
    stage.setFullScreenSize(QSize(1920, 1080));
    EXPECT_EQ(&layout.size(), &Layout::LANDSCAPE_SIZE);
}

TEST(LayoutTest, UndeclaredOrientationFollowsTheScreen)
{
    // A null text, an empty one and a word that names neither orientation all leave the choice to
    // the screen.
    for (const QString &declared : {QString(), QStringLiteral(""), QStringLiteral("any")}) {
        TestPlatform platform(declaring(declared));
        platform::Stage stage(QSize(1080, 1920));
        const Layout layout(&stage);
        EXPECT_EQ(&layout.size(), &Layout::PORTRAIT_SIZE);
        // The Layout made before the change must answer for the new size, so values fixed at
        // construction would fail here.
        stage.setFullScreenSize(QSize(1920, 1080));
        EXPECT_EQ(&layout.size(), &Layout::LANDSCAPE_SIZE);
        EXPECT_EQ(layout.aspectRatio(), QStringLiteral("landscape"));
        EXPECT_DOUBLE_EQ(layout.deviceScale(), 1);
    }
}

TEST(LayoutTest, SafeBoundsDependOnlyOnTheCanvas)
{
    // The safe part is the middle 1080 units of the canvas's 1440, hence the offset (1440 - 1080)
    // / 2 = 180. It stays the same on 1536 x 2048, where the whole canvas is visible.
    for (const QSize screen : {QSize(1080, 1920), QSize(1440, 2560), QSize(1536, 2048)}) {
        TestPlatform portrait(declaring(QStringLiteral("portrait")));
        platform::Stage stage(screen);
        EXPECT_EQ(Layout(&stage).safeBounds(), QRectF(180, 0, 1080, 1920));
    }
    for (const QSize screen : {QSize(1920, 1080), QSize(2048, 1536), QSize(1080, 1920)}) {
        TestPlatform landscape(declaring(QStringLiteral("landscape")));
        platform::Stage stage(screen);
        EXPECT_EQ(Layout(&stage).safeBounds(), QRectF(0, 180, 1920, 1080));
    }
}

TEST(LayoutTest, DescriptorFacts)
{
    // One stage serves all three blocks, while the braces end each TestPlatform before the next
    // one is set up.
    platform::Stage stage(QSize(1080, 1920));
    {
        TestPlatform platform(declaring(QStringLiteral("portrait"), QStringLiteral("high")));
        EXPECT_TRUE(Layout(&stage).xmlHightDisplayResolution());
    }
    {
        TestPlatform platform(declaring(QString(), QStringLiteral("standard")));
        const Layout layout(&stage);
        EXPECT_FALSE(layout.xmlHightDisplayResolution());
        EXPECT_EQ(layout.xmlAspectRatio(), QStringLiteral(""));
        // A null QString equals an empty one, so the comparison above is not enough: a descriptor
        // that was read but names no orientation gives an empty text, and an unreadable one gives
        // a null text.
        EXPECT_FALSE(layout.xmlAspectRatio().isNull());
    }
    {
        // With XML that breaks off, the orientation comes from the 1080 x 1920 screen and the
        // resolution counts as not high.
        TestPlatform::Setup unreadable;
        unreadable.descriptor = QStringLiteral("<application");
        TestPlatform platform(unreadable);
        const Layout layout(&stage);
        EXPECT_TRUE(layout.xmlAspectRatio().isNull());
        EXPECT_FALSE(layout.xmlHightDisplayResolution());
        EXPECT_EQ(layout.aspectRatio(), QStringLiteral("portrait"));
    }
}
