/*
 * Puts web view hosts in front of a fake backend and checks what they do to the view: where they
 * place it, when they move it away, and which options and events they pass on. The view is
 * positioned in root-surface coordinates, so a host has to convert its own position, size and
 * scale. Hiding and freezing both park the view off screen at its current size, and it returns
 * only when neither applies. Calling create() starts again with a new, visible and unfrozen view.
 */
#include "wv/WvBuiltin.h"
#include "wv/WvEvent.h"
#include "wv/WvNative.h"
#include "wv/WvNativeBridge.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"

#include "support/FakeWebView.h"

#include <gtest/gtest.h>

using testsupport::FakeWebView;
using testsupport::FakeWebViewBackend;

namespace {

// A host on a stage, inside a container that offsets and scales it, so that
// view ports are in root-surface coordinates.
struct HostOnStage {
    // Members are set up in this order, so the backend exists before the host asks for a view, and
    // is destroyed after the stage.
    FakeWebViewBackend backend;
    platform::Stage stage{QSize(1000, 1000)};
    platform::DisplayContainer *layer = new platform::DisplayContainer;
    WvNative *host = new WvNative(Size(200, 100));

    HostOnStage()
    {
        stage.addChild(layer);
        layer->setPosition(10, 20);
        layer->setScale(2);
        layer->addChild(host);
        host->setPosition(5, 5);
        // Called once the host is in its final place, so the view's first port already includes
        // the layer's offset and scale.
        host->create();
    }
    // Gives the newest view. After another create() that is the replacement, so a reference taken
    // earlier must not be used again.
    FakeWebView &view() { return *backend.last(); }
};

} // namespace

TEST(WvAbstract, BackgroundFollowsTheBounds)
{
    WvBuiltin bare;
    EXPECT_EQ(bare.width(), 100);
    EXPECT_EQ(bare.height(), 100);
    // Without a given size the host is 100 by 100 and paints itself green; the sized one below
    // leaves the same pixel transparent.
    EXPECT_EQ(bare.drawToImage(QSize(120, 120)).pixelColor(50, 50), QColor(0x00, 0xFF, 0x00));

    WvBuiltin sized(Size(1440, 2000));
    EXPECT_EQ(sized.width(), 1440);
    EXPECT_EQ(sized.height(), 2000);
    EXPECT_EQ(sized.drawToImage(QSize(100, 100)).pixelColor(50, 50).alpha(), 0);

    WvBuiltin placed(QRectF(7, 8, 30, 40));
    // The rectangle's corner is part of the host's own bounds: measured in its own coordinates
    // they start at (7,8), not at the origin.
    EXPECT_EQ(placed.getBounds(&placed), QRectF(7, 8, 30, 40));
}

TEST(WvAbstract, ViewPortFollowsMovesSizeAndScaleInRootCoordinates)
{
    HostOnStage s;
    // layer (10,20) scale 2; host at (5,5) with 200x100.
    EXPECT_EQ(s.view().viewPort(), QRect(20, 30, 400, 200));

    struct Case {
        const char *what;
        std::function<void(WvAbstract &)> change;
        QRect expected;
    };
    // The changes add up from row to row. Setting the width to 100 scales the original 200 by 0.5,
    // which gives 200 in root coordinates. Setting scaleX to 2 then replaces that 0.5, so the
    // width becomes 200 * 2 * 2 = 800. The height works likewise: 100 * 3 * 2 = 600.
    const Case cases[] = {
        {"x", [](WvAbstract &h) { h.setX(15); }, QRect(40, 30, 400, 200)},
        {"y", [](WvAbstract &h) { h.setY(0); }, QRect(40, 20, 400, 200)},
        {"width", [](WvAbstract &h) { h.setWidth(100); }, QRect(40, 20, 200, 200)},
        {"height", [](WvAbstract &h) { h.setHeight(50); }, QRect(40, 20, 200, 100)},
        {"scaleX", [](WvAbstract &h) { h.setScaleX(2); }, QRect(40, 20, 800, 100)},
        {"scaleY", [](WvAbstract &h) { h.setScaleY(3); }, QRect(40, 20, 800, 600)},
    };
    for (const Case &c : cases) {
        c.change(*s.host);
        EXPECT_EQ(s.view().viewPort(), c.expected) << c.what;
    }
    EXPECT_EQ(s.host->scaleX(), 2);
    EXPECT_EQ(s.host->width(), 400);
}

TEST(WvAbstract, HidingMovesTheViewOffScreenWithItsSize)
{
    HostOnStage s;
    s.host->setVisible(false);
    EXPECT_EQ(s.view().viewPort(), QRect(5000, 5000, 400, 200));
    s.host->setX(50); // not applied while hidden
    EXPECT_EQ(s.view().viewPort(), QRect(5000, 5000, 400, 200));
    s.host->setVisible(true);
    // The move made while hidden was remembered: 10 + 2 * 50 = 110.
    EXPECT_EQ(s.view().viewPort(), QRect(110, 30, 400, 200));
}

TEST(WvAbstract, FreezeKeepsTheFirstPictureAndStopsFollowingMoves)
{
    HostOnStage s;
    s.view().shownColour = Qt::red;
    // Takes a picture of the view, shows it as the host's topmost child, and moves the view itself
    // away.
    s.host->setFreeze(true);
    ASSERT_TRUE(s.host->freeze());
    EXPECT_EQ(s.view().viewPort(), QRect(5000, 5000, 400, 200));
    const auto *still = static_cast<platform::Bitmap *>(s.host->childAt(s.host->numChildren() - 1));
    EXPECT_EQ(still->getBounds(s.host), QRectF(0, 0, 200, 100));
    // The picture has the view's 400x200 pixels but covers only 200x100 in the host, so the
    // layer's scale of 2 brings it back to full resolution.
    EXPECT_EQ(still->image().size(), QSize(400, 200));
    EXPECT_EQ(still->image().pixelColor(1, 1), QColor(Qt::red));

    s.view().shownColour = Qt::blue;
    // Freezing again must neither add a second picture nor take a new one, which would be blue.
    s.host->setFreeze(true);
    EXPECT_EQ(s.host->numChildren(), 2);
    EXPECT_EQ(static_cast<platform::Bitmap *>(s.host->childAt(1))->image().pixelColor(1, 1), QColor(Qt::red));

    s.host->setX(30);
    EXPECT_EQ(s.view().viewPort(), QRect(5000, 5000, 400, 200));
    s.host->setVisible(true); // showing a frozen host leaves the view away
    EXPECT_EQ(s.view().viewPort(), QRect(5000, 5000, 400, 200));

    s.host->setFreeze(false);
    EXPECT_FALSE(s.host->freeze());
    EXPECT_EQ(s.host->numChildren(), 1);
    // The move made while frozen takes effect now: 10 + 2 * 30 = 70.
    EXPECT_EQ(s.view().viewPort(), QRect(70, 30, 400, 200));
}

TEST(WvAbstract, UnfreezingAHiddenHostLeavesTheViewOffScreen)
{
    HostOnStage s;
    s.host->setFreeze(true);
    s.host->setVisible(false);
    s.host->setFreeze(false);
    // The picture is gone, but the host is still hidden, so the view must not come back yet.
    EXPECT_EQ(s.view().viewPort(), QRect(5000, 5000, 400, 200));

    // Unfreezing without a picture only applies the view port.
    s.host->setVisible(true);
    s.host->setX(0);
    const qsizetype applied = s.view().viewPortHistory.size();
    s.host->setFreeze(false);
    // The port is applied once more even though setX() has already set the same rectangle.
    EXPECT_EQ(s.view().viewPortHistory.size(), applied + 1);
    EXPECT_EQ(s.view().viewPort(), QRect(10, 30, 400, 200));
}

TEST(WvAbstract, WithoutAViewNothingIsLoadedAndThePictureIsGrey)
{
    FakeWebViewBackend backend;
    WvNative host(Size(30, 20));
    // Without create() there is no view, so both loads are dropped without an error and the
    // location stays null.
    host.loadUrl(QStringLiteral("file:///x.html"));
    host.loadString(QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(host.location().isNull());
    const QImage grey = host.getBitmapData();
    EXPECT_EQ(grey.size(), QSize(30, 20));
    EXPECT_EQ(grey.pixel(0, 0), 0xFFCCCCCCu);
    EXPECT_TRUE(backend.views.isEmpty());
}

TEST(WvAbstract, CreateReplacesTheViewKeepsTheBridgeAndDropsThePicture)
{
    HostOnStage s;
    IWvBridge *bridge = s.host->bridge();
    EXPECT_NE(dynamic_cast<WvNativeBridge *>(bridge), nullptr);
    // The guarded pointer turns null when the view is destroyed, which makes the teardown visible
    // below.
    QPointer<FakeWebView> first = &s.view();
    s.host->setFreeze(true);
    s.host->setVisible(false);

    WvOptions options;
    options.cachePolicy = 7;
    // Clears both the frozen and the hidden state, but keeps the bridge, so pointers to it taken
    // earlier stay valid.
    s.host->create(options);
    EXPECT_TRUE(first.isNull()); // torn down
    EXPECT_FALSE(s.host->freeze());
    EXPECT_TRUE(s.host->visible());
    EXPECT_EQ(s.host->bridge(), bridge);
    EXPECT_EQ(s.view().options.value("cachePolicy").toInt(), 7);
    // A native view is given the whole set of options, including those left at their defaults;
    // only cachePolicy was changed here.
    EXPECT_EQ(s.view().options.size(), 14);
    EXPECT_EQ(s.view().viewPort(), QRect(20, 30, 400, 200));

    s.host->loadUrl(QStringLiteral("file:///a.html"));
    EXPECT_EQ(s.view().loadedUrls, QStringList{"file:///a.html"});
    s.host->dispose();
    EXPECT_TRUE(s.backend.views.last().isNull());
    EXPECT_EQ(s.host->webView(), nullptr);
}

TEST(WvAbstract, BuiltinViewTakesOnlyTheMediaOption)
{
    FakeWebViewBackend backend;
    platform::Stage stage(QSize(100, 100));
    auto *host = new WvBuiltin();
    stage.addChild(host);
    WvOptions options;
    options.mediaPlaybackRequiresUserAction = true;
    host->create(options);
    EXPECT_EQ(backend.last()->kind(), platform::WebViewKind::Builtin);
    // The map must hold this single entry, although the same options object gives a native view
    // fourteen.
    EXPECT_EQ(backend.last()->options, (QVariantMap{{"mediaPlaybackRequiresUserAction", true}}));
}

TEST(WvAbstract, ForwardsTheFourEventsAndCancellingStopsTheNavigation)
{
    HostOnStage s;
    QStringList seen;
    s.host->addEventListener(WvEvent::LOCATION_CHANGING, s.host, [&](platform::Event &e) {
        auto &we = static_cast<WvEvent &>(e);
        // The code is -1 for events that carry none, as the expected list shows; only the error
        // has a code of its own.
        seen << we.type() + " " + we.data() + " " + QString::number(we.code());
        e.preventDefault(); // through the plain Event interface
    });
    for (const QString &type : {WvEvent::LOCATION_CHANGE, WvEvent::COMPLETE, WvEvent::ERROR})
        s.host->addEventListener(type, s.host, [&](platform::Event &e) {
            auto &we = static_cast<WvEvent &>(e);
            seen << we.type() + " " + we.data() + " " + QString::number(we.code());
        });

    // True reports that the listener's preventDefault() reached the view through the forwarded
    // event.
    EXPECT_TRUE(s.view().fireLocationChanging("http://a/"));
    s.view().fireLocationChange("http://b/");
    s.view().fireComplete();
    s.view().fireError(-105, "no host");
    s.view().fireScriptMessage("{}"); // not one of the four
    EXPECT_EQ(seen, (QStringList{"locationChanging http://a/ -1", "locationChange http://b/ -1",
                                 "complete http://b/ -1", "error no host -105"}));

}
