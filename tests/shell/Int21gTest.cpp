#include "Int21g.h"
#include "ui/IZorButton.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/events/MouseEvent.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using platform::DisplayContainer;
using platform::DisplayObject;
using platform::MouseEvent;
using platform::MovieClip;
using Listener = Int21g::Listener;

namespace {
struct Counter : QObject {
    int clicks = 0;
    void onEvent(platform::Event &) { ++clicks; }
    Listener listener() { return Listener::of(this, &Counter::onEvent); }
};

// Frames "_up", "_down", "x"; 20 by 10 of drawing.
MovieClip *buttonClip()
{
    auto *clip = new MovieClip;
    clip->addFrame(QStringLiteral("_up"));
    clip->addFrame(QStringLiteral("_down"));
    clip->addFrame(QStringLiteral("x"));
    clip->graphics().beginFill(0xFF0000);
    clip->graphics().drawRect(0, 0, 20, 10);
    return clip;
}

class ZorClip : public MovieClip, public IZorButton {
public:
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool on) override { m_enabled = on; }
    bool Pressed() const override { return false; }
    void setPressed(bool) override {}
    QString name() const override { return DisplayObject::name(); }
    quint32 ColorPressed() const override { return 0; }
    void setColorPressed(quint32) override {}
    bool m_enabled = false;
};

void fire(DisplayObject *o, const QString &type)
{
    MouseEvent e(type, true, {}, {}, false);
    o->dispatchEvent(e);
}
} // namespace

TEST(Int21gButtons, EachHelperSetsWhatItsRowSays)
{
    struct Row {
        const char *name;
        bool startEnabled; // start from an enabled button (else a disabled one)
        std::function<void(MovieClip *, const Listener &)> apply;
        bool hand, input, children, clipEnabled, onClick, onDown;
        int frame;
        bool playing;
        qreal alpha;
        bool visible;
    };
    const QList<Row> rows{
        {"ButtonEnable", false, [](MovieClip *b, const Listener &l) { Int21g::ButtonEnable(b, l); },
         true, true, false, false, true, false, 1, true, 1, true},
        {"ButtonDisable", true, [](MovieClip *b, const Listener &l) { Int21g::ButtonDisable(b, l); },
         false, true, true, true, false, true, 1, true, 0.5, true},
        {"ButtonEnableS useDown", false,
         [](MovieClip *b, const Listener &l) { Int21g::ButtonEnableS(b, l, QStringLiteral("_up"), 0, true); },
         true, true, false, true, false, true, 1, false, 1, true},
        {"ButtonEnableS missing label", false,
         [](MovieClip *b, const Listener &l) { Int21g::ButtonEnableS(b, l, QStringLiteral("_over")); },
         true, true, false, true, true, false, 1, false, 1, true},
        {"ButtonEnable empty label", false,
         [](MovieClip *b, const Listener &l) { Int21g::ButtonEnable(b, l, QString()); },
         true, true, false, false, true, false, 2, false, 1, true},
        {"ButtonDisableS alpha 0", true, [](MovieClip *b, const Listener &l) { Int21g::ButtonDisableS(b, l, 0); },
         false, false, true, false, false, true, 1, false, 0, false},
        {"SimpleButtonEnableS", false,
         [](MovieClip *b, const Listener &l) { Int21g::SimpleButtonEnableS(b, l, true); },
         true, true, true, false, true, false, 2, false, 1, true},
        {"SimpleButtonDisableS", true,
         [](MovieClip *b, const Listener &l) { Int21g::SimpleButtonDisableS(b, l); },
         false, false, true, true, false, false, 2, false, 0.5, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<MovieClip> b(buttonClip());
        Counter c;
        b->gotoAndStop(2);
        b->setMouseChildren(true);
        if (row.startEnabled) {
            b->setButtonMode(true);
            b->setMouseEnabled(true);
            b->setEnabled(true);
            b->addEventListener(MouseEvent::CLICK, c.listener());
            b->addEventListener(MouseEvent::MOUSE_DOWN, c.listener());
        } else {
            b->setMouseEnabled(false);
            b->setEnabled(false);
            b->setAlpha(0.3);
            b->setVisible(false);
        }
        row.apply(b.get(), c.listener());
        EXPECT_EQ(b->buttonMode() && b->useHandCursor(), row.hand);
        EXPECT_EQ(b->mouseEnabled(), row.input);
        EXPECT_EQ(b->mouseChildren(), row.children);
        EXPECT_EQ(b->enabled(), row.clipEnabled);
        EXPECT_EQ(b->hasEventListener(MouseEvent::CLICK, c.listener()), row.onClick);
        EXPECT_EQ(b->hasEventListener(MouseEvent::MOUSE_DOWN, c.listener()), row.onDown);
        EXPECT_EQ(b->currentFrame(), row.frame);
        EXPECT_EQ(b->isPlaying(), row.playing);
        EXPECT_DOUBLE_EQ(b->alpha(), row.alpha);
        EXPECT_EQ(b->isVisible(), row.visible);
    }
}

TEST(Int21gButtons, EnablingTwiceKeepsOneHandlerAndSelfDrawnButtonsGetEnabled)
{
    std::unique_ptr<MovieClip> b(buttonClip());
    Counter c;
    Int21g::ButtonEnableS(b.get(), c.listener());
    Int21g::ButtonEnableS(b.get(), c.listener());
    fire(b.get(), MouseEvent::CLICK);
    EXPECT_EQ(c.clicks, 1);
    // Without a listener nothing is removed.
    Int21g::ButtonDisableS(b.get());
    fire(b.get(), MouseEvent::CLICK);
    EXPECT_EQ(c.clicks, 2);

    ZorClip zor;
    zor.addFrame(QStringLiteral("_up"));
    zor.addFrame(QStringLiteral("_down"));
    zor.gotoAndStop(2);
    Int21g::ButtonEnable(&zor, c.listener());
    EXPECT_TRUE(zor.Enabled());
    EXPECT_EQ(zor.currentFrame(), 2);
    Int21g::ButtonDisableS(&zor, c.listener(), 0.5);
    EXPECT_FALSE(zor.Enabled());
    EXPECT_EQ(zor.currentFrame(), 2);

    // Null buttons are no error.
    Int21g::ButtonEnable(nullptr, c.listener());
    Int21g::QuarnButtonDisable(nullptr, c.listener(), true);
}

TEST(Int21gDisplay, ChildHelpers)
{
    DisplayContainer parent;
    QList<DisplayObject *> kids;
    for (int i = 0; i < 5; ++i)
        kids << parent.addChild(new platform::Shape);
    Int21g::bringToTop(nullptr, kids[0]);
    EXPECT_EQ(parent.childAt(4), kids[0]);
    DisplayContainer other;
    Int21g::bringToTop1(&other, kids[1]); // not its child: nothing
    EXPECT_EQ(kids[1]->displayParent(), &parent);
    EXPECT_EQ(Int21g::removeChild(&other, kids[1]), nullptr);

    Int21g::removeAllChilds(&parent, 2);
    EXPECT_EQ(parent.children(), (QList<DisplayObject *>{kids[1], kids[2]}));

    std::unique_ptr<DisplayObject> removed(Int21g::removeChild(nullptr, kids[2]));
    EXPECT_EQ(removed.get(), kids[2]);
    EXPECT_EQ(parent.numChildren(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Int21gDisplay, EmptyContainersCutTheirNumbersTowardZero)
{
    std::unique_ptr<DisplayContainer> c(Int21g::GetEmptyContainer(10.7, -0.5, 20.9, 5.2, 0xFF0000, 1));
    EXPECT_EQ(c->graphics().bounds(), QRectF(10, 0, 20, 5));
    std::unique_ptr<MovieClip> rounded(Int21g::GetEmptyClip(0, 0, 40, 40, 0, 1, 20));
    EXPECT_FALSE(rounded->graphics().contains(QPointF(1, 1))); // the corner is cut
    EXPECT_TRUE(rounded->graphics().contains(QPointF(20, 1)));
}

TEST(Int21gDisplay, PictureOfAContainerScaledWithOrWithoutChildren)
{
    std::unique_ptr<DisplayContainer> c(Int21g::GetEmptyContainer(0, 0, 40, 20, 0x0000FF, 1));
    DisplayContainer *child = Int21g::GetEmptyContainer(0, 0, 10, 10, 0x00FF00, 1);
    c->addChild(child);
    const QImage full = Int21g::getClipBitmapData(c.get());
    EXPECT_EQ(full.size(), QSize(40, 20));
    EXPECT_EQ(full.pixelColor(5, 5), QColor(Qt::green));
    const QImage half = Int21g::getClipBitmapData(c.get(), 20, 10, false);
    EXPECT_EQ(half.size(), QSize(20, 10));
    EXPECT_EQ(half.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_TRUE(child->isVisible());
}

TEST(Int21gDisplay, ModalLayerCentresTheClipAndGoesWithIt)
{
    DisplayContainer root;
    Int21g::DrawEmptyContainer(&root, 0, 0, 400, 300, 0, 1);
    auto *dialog = Int21g::GetEmptyContainer(0, 0, 100, 50, 0xFFFFFF, 1);
    QPointer<DisplayContainer> layer = Int21g::AddAsModal(dialog, &root);
    ASSERT_TRUE(layer);
    EXPECT_EQ(dialog->displayParent(), layer);
    EXPECT_EQ(dialog->x(), 150);
    EXPECT_EQ(dialog->y(), 125);
    EXPECT_EQ(layer->width(), 400);
    // The layer catches input over its whole area.
    EXPECT_EQ(root.pointerTargetAt(QPointF(5, 5)), layer.data());

    root.addChild(new platform::Shape);
    Int21g::BringToTopAsModal(dialog);
    EXPECT_EQ(root.childAt(root.numChildren() - 1), layer.data());

    QPointer<DisplayContainer> clip = dialog;
    Int21g::RemoveAsModal(dialog);
    EXPECT_EQ(root.childIndex(layer), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(layer.isNull());
    EXPECT_TRUE(clip.isNull());
}
