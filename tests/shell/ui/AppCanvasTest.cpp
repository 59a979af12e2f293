#include "ui/AppCanvas.h"

#include "AppContext.h"
#include "Common.h"
#include "ui/LoadingClip.h"
#include "ui/LoadingPanel.h"
#include "ui/ModalContainer.h"
#include "support/FakeWebView.h"
#include "support/LoopHelpers.h"

#include "platform/display/Stage.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using platform::DisplayContainer;
using platform::DisplayObject;
using platform::Stage;

namespace {
// A canvas that counts its hooks.
class CountingCanvas : public AppCanvas {
public:
    using AppCanvas::AppCanvas;
    int starts = 0;
    int restarts = 0;

protected:
    void onApplicationStart() override { ++starts; }
    void onApplicationRestart() override { ++restarts; }
};

// A loading animation that keeps its text.
class TextClip : public DisplayContainer, public LoadingClip {
public:
    TextClip()
    {
        // The filled rectangle gives the clip a size of 40 by 20, which the centring check needs.
        graphics().beginFill(0xFFFFFF);
        graphics().drawRect(0, 0, 40, 20);
    }
    void setText(const QString &t) override { text = t; }
    // The class name is needed: a plain setAlpha(a) would call this override again without end.
    void setAlpha(qreal a) override { DisplayContainer::setAlpha(a); }
    // No test passes this text, so a setText call that never comes shows up.
    QString text = "unset";
};

DisplayContainer *box(qreal w, qreal h)
{
    auto *b = new DisplayContainer;
    b->graphics().beginFill(0xFFFFFF);
    b->graphics().drawRect(0, 0, w, h);
    return b;
}

// Launch information without a configuration address.
platform::LaunchInfo noConfig()
{
    platform::LaunchInfo launch;
    launch.parameters = {{"ConfigUrl", ""}};
    return launch;
}

// A stopped surface of 400 by 300 known to the application.
struct Surface {
    Surface() : stage(QSize(400, 300))
    {
        // With the frames stopped, one tick() is one frame, and the tests can count starts
        // exactly.
        stage.stopFrames();
        Common::init(&stage);
    }
    Stage stage;
};
} // namespace

TEST(AppCanvas, StartsOnTheFirstFrameOnTheSurfaceOnce)
{
    Surface s;
    auto *canvas = new CountingCanvas(noConfig());
    // A canvas registers itself as the current one when it is built, before it reaches any
    // surface, and deleting it clears the entry.
    EXPECT_EQ(AppCanvas::Canvas(), canvas);
    EXPECT_EQ(&AppContext::Ctx(), &canvas->Ctx());
    EXPECT_EQ(canvas->childAt(0), canvas->MainContainer());
    EXPECT_EQ(canvas->childAt(1), canvas->modalLayer());
    EXPECT_FALSE(canvas->modalLayer()->isVisible());
    s.stage.tick();
    EXPECT_EQ(canvas->starts, 0); // not on the surface yet

    s.stage.addChild(canvas);
    EXPECT_EQ(canvas->ApplicationContainerSize(), QRectF(0, 0, 400, 300));
    s.stage.tick();
    EXPECT_EQ(canvas->starts, 1);
    // On reaching the surface the loading panel went on top, shown.
    EXPECT_EQ(s.stage.childAt(s.stage.numChildren() - 1), canvas->Loading());
    EXPECT_TRUE(canvas->Loading()->isVisible());
    s.stage.tick();
    EXPECT_EQ(canvas->starts, 1);

    // A restart can be posted through the canvas or through its context. Both reach the same hook,
    // so the count is 2.
    canvas->PostApplicationRestartEvent();
    canvas->Ctx().PostApplicationRestartEvent();
    EXPECT_EQ(canvas->restarts, 2);
    // Deleting the canvas also removes the loading panel, which is a child of the surface and not
    // of the canvas.
    delete canvas;
    EXPECT_EQ(AppCanvas::Canvas(), nullptr);
    EXPECT_EQ(s.stage.numChildren(), 0);
}

TEST(AppCanvas, ACanvasBuiltBeforeTheSurfaceIsKnownStartsOnItAndDisposeStopsOnlyTheStart)
{
    Common::init(nullptr);
    auto early = std::make_unique<CountingCanvas>(noConfig());
    auto disposed = std::make_unique<CountingCanvas>(noConfig());
    disposed->dispose();
    Surface s;
    for (CountingCanvas *canvas : {early.get(), disposed.get()}) {
        s.stage.addChild(canvas);
        EXPECT_TRUE(canvas->Loading()->isVisible());
        EXPECT_EQ(canvas->Loading()->displayParent(), &s.stage);
    }
    s.stage.tick();
    s.stage.tick();
    EXPECT_EQ(early->starts, 1);
    EXPECT_EQ(disposed->starts, 0);
    s.stage.removeChild(early.get());
    s.stage.removeChild(disposed.get());
}

TEST(AppCanvas, WaitsForTheConfigurationAndAsksAHostingPageToHideItsIndicator)
{
    Surface s;
    testsupport::FakeWebViewBackend views;
    platform::LaunchInfo launch;
    launch.parameters = {{"ConfigUrl", "http://127.0.0.1:1/none.xml"}};
    auto *page = new testsupport::FakeWebView(platform::WebViewKind::Native, {}, {});
    launch.hostPage = page;
    // The last argument keeps the loading panel hidden when the canvas reaches the surface. The
    // hosting page is then told to hide its own indicator.
    CountingCanvas canvas(launch, "xml/config.xml", false);
    s.stage.addChild(&canvas);
    s.stage.tick();
    // The frame alone is not enough here, because the configuration is still being loaded.
    EXPECT_EQ(canvas.starts, 0);
    EXPECT_FALSE(canvas.Loading()->isVisible());
    ASSERT_EQ(page->evaluations.size(), 1);
    EXPECT_EQ(page->evaluations[0].script, "ApplicationScript.JsExternalShowLoading(false)");

    // The failed configuration still settles it.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        s.stage.tick();
        return canvas.starts == 1;
    }));
    // The page is told once; starting the application does not repeat the call.
    EXPECT_EQ(page->evaluations.size(), 1);
    // The canvas is a local variable, so it is taken off the surface before its scope ends.
    s.stage.removeChild(&canvas);
    delete page;
}

TEST(AppCanvas, ModalDialogsReplaceEachOtherOverABackdropUnderTheLoadingPanel)
{
    Surface s;
    CountingCanvas canvas(noConfig());
    s.stage.addChild(&canvas);
    s.stage.tick();

    struct Case {
        bool dim;
        QRgb backdrop; // over the black surface
    };
    const Case cases[] = {{true, qRgb(31, 31, 31)}, {false, qRgb(0, 0, 0)}};
    // This pointer turns null when the dialog is destroyed, so the test can tell a detached dialog
    // from a deleted one.
    QPointer<DisplayObject> previous;
    for (const Case &c : cases) {
        DisplayContainer *dialog = box(100, 50);
        canvas.OpenModalDialog(dialog, c.dim);
        EXPECT_EQ(canvas.modalDialog(), dialog);
        EXPECT_EQ(dialog->displayParent(), canvas.modalLayer());
        // The dialog is centred: (400 - 100) / 2 = 150 across and (300 - 50) / 2 = 125 down.
        EXPECT_EQ(dialog->x(), 150);
        EXPECT_EQ(dialog->y(), 125);
        EXPECT_EQ(canvas.modalLayer()->showClip(), c.dim);
        // A replaced dialog leaves the layer at once but is destroyed later, so it may still be
        // there to ask.
        if (previous) {
            EXPECT_EQ(previous->displayParent(), nullptr);
        }
        // Surface order: the modal layer, then the loading panel on top.
        const int n = s.stage.numChildren();
        // The modal layer began as a child of the canvas; opening a dialog has moved it to the
        // surface, directly below the loading panel.
        EXPECT_EQ(s.stage.childAt(n - 2), canvas.modalLayer());
        EXPECT_EQ(s.stage.childAt(n - 1), canvas.Loading());
        // The panel lies over the whole area and would otherwise be in the picture and take the
        // pointer.
        canvas.LoadingShow(false);
        const QImage shot = s.stage.snapshot();
        const QRgb at = shot.pixel(10, 10);
        // The tolerance of 1 allows for rounding when the half-transparent backdrop is blended
        // with black.
        EXPECT_NEAR(qRed(at), qRed(c.backdrop), 1) << c.dim;
        EXPECT_EQ(shot.pixel(200, 150), qRgb(255, 255, 255));
        // Even the transparent backdrop takes the pointer.
        EXPECT_EQ(s.stage.pointerTarget(QPointF(10, 10)), canvas.modalLayer());
        previous = dialog;
    }
    testsupport::spinFor(10);
    EXPECT_TRUE(previous); // the open one lives
    // With centring off the dialog stays at its own position, 0. Opening it also replaces the
    // dialog held in previous.
    canvas.OpenModalDialog(box(10, 10), false, false);
    EXPECT_EQ(canvas.modalDialog()->x(), 0);
    canvas.CloseModalDialog();
    EXPECT_FALSE(canvas.modalLayer()->isVisible());
    // Deletion waits for the event loop, so it has to run before the pointer can turn null.
    testsupport::spinFor(10);
    EXPECT_FALSE(previous); // closed dialogs are destroyed
    s.stage.removeChild(&canvas);
}

TEST(AppCanvas, ReopeningTheOpenDialogKeepsIt)
{
    Surface s;
    CountingCanvas canvas(noConfig());
    s.stage.addChild(&canvas);
    s.stage.tick();
    const QPointer<DisplayObject> dialog = box(100, 50);
    canvas.OpenModalDialog(dialog);
    canvas.OpenModalDialog(dialog, true, false);
    testsupport::spinFor(10);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(canvas.modalDialog(), dialog);
    EXPECT_EQ(dialog->displayParent(), canvas.modalLayer());
    EXPECT_TRUE(canvas.modalLayer()->isVisible());
    EXPECT_TRUE(canvas.modalLayer()->showClip());
    EXPECT_EQ(dialog->x(), 0);
    canvas.LoadingShow(false);
    EXPECT_EQ(s.stage.pointerTarget(QPointF(50, 25)), dialog);
    s.stage.removeChild(&canvas);
}

TEST(AppCanvas, LoadingShowRules)
{
    Surface s;
    CountingCanvas canvas(noConfig(), "xml/config.xml", false);
    s.stage.addChild(&canvas);
    s.stage.tick();
    auto *clip = new TextClip;
    canvas.Loading()->setClip(clip);
    EXPECT_FALSE(clip->isVisible()); // the panel's own visibility

    struct Case {
        bool show, animation;
        QString text;
        bool clipVisible;
        QString clipText;
    };
    // The clip's visibility follows the animation flag and not the panel's: in the last case the
    // panel is hidden while the clip itself stays visible. A null text arrives as an empty one.
    const Case cases[] = {
        {true, true, "Attendere", true, "Attendere"},
        {true, false, QString(), false, ""},
        {false, true, "x", true, "x"},
    };
    for (const Case &c : cases) {
        canvas.LoadingShow(c.show, c.animation, c.text);
        EXPECT_EQ(canvas.Loading()->isVisible(), c.show) << c.show << c.animation;
        EXPECT_EQ(clip->isVisible(), c.clipVisible);
        EXPECT_EQ(clip->text, c.clipText);
        // The animation is centred on the area.
        EXPECT_EQ(clip->getBounds(&s.stage).center(), QPointF(200, 150));
        // A shown panel takes the pointer anywhere over the area.
        EXPECT_EQ(s.stage.pointerTarget(QPointF(5, 5)) == canvas.Loading(), c.show);
    }
    s.stage.removeChild(&canvas);
}

TEST(AppCanvas, MouseCursorClipFollowsThePointerOrANamedSystemCursorShows)
{
    Surface s;
    CountingCanvas canvas(noConfig());
    s.stage.addChild(&canvas);
    s.stage.tick();

    QPointer<DisplayContainer> clip = box(8, 8);
    canvas.setMouseCursor(clip.data());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // The system cursor is blanked while the clip is drawn in its place.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    s.stage.pointerMove(QPointF(30, 40));
    EXPECT_EQ(clip->x(), 30);
    EXPECT_EQ(clip->y(), 40);
    EXPECT_EQ(s.stage.childAt(s.stage.numChildren() - 1), clip);
    // The point lies inside the clip, which covers 30 to 38 across and 40 to 48 down. The clip
    // must not be the target, or it would catch each click meant for what is under it.
    EXPECT_NE(s.stage.pointerTarget(QPointF(32, 42)), clip);
    // Setting a different cursor destroys the old clip, so the same clip must be recognised and
    // kept.
    canvas.setMouseCursor(clip.data()); // the same again: nothing changes
    EXPECT_EQ(clip->displayParent(), &s.stage);

    canvas.setMouseCursor(QStringLiteral("ibeam"));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    testsupport::spinFor(10);
    EXPECT_FALSE(clip);
    // "auto" removes the override altogether instead of setting an arrow, so the widget or window
    // cursor applies again.
    canvas.setMouseCursor(QStringLiteral("auto"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    canvas.setMouseCursor(QStringLiteral("button"));
    // Null has the same effect as "auto", here after a named cursor.
    canvas.setMouseCursor(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    s.stage.removeChild(&canvas);
}
