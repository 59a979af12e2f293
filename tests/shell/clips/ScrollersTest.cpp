#include "C64.h"
#include "clips/ClipScrollerVertical.h"
#include "clips/Scrollbar.h"
#include "clips/TextScrollerVertical.h"
#include "events/ScrollbarEvent.h"
#include "support/LogCapture.h"
#include "support/TestPlatform.h"

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::LogCapture;

namespace {
// A text field named "txtToScroll" of 200 by 60 with the default bar beside
// it, on a surface whose frames tick only when a test says.
struct TextBox {
    // The order matters: makeScrollable searches the box for its parts by name, so the field and
    // the bar have to be in it by then.
    explicit TextBox(const QString &text) : stage(QSize(800, 600))
    {
        stage.stopFrames();
        C64::init(&stage);
        box = new DisplayContainer;
        stage.addChild(box);
        field = new TextField;
        field->setName(QStringLiteral("txtToScroll"));
        field->setMultiline(true);
        field->setWordWrap(true);
        field->setEditable(true);
        field->setFontSize(16);
        field->setFieldSize(200, 60);
        field->setText(text);
        box->addChild(field);
        Scrollbar::drawDefaultBar(box)->setX(210);
        // The cast gives null when no scroller was made or it is of another kind, and bar is then
        // null too. Tests assert bar before they use it.
        scroller = qobject_cast<TextScrollerVertical *>(C64::makeScrollable(box).first);
        bar = scroller ? scroller->scrollbar() : nullptr;
    }
    // Turns a point inside an object into stage coordinates, which the pointer calls expect. The
    // default of 2, 2 lies just inside the corner.
    QPointF on(DisplayObject *o, QPointF local = QPointF(2, 2)) const { return o->localToGlobal(local); }

    // Declared first, so that it is set up before the stage and torn down after it.
    testsupport::TestPlatform platform;
    Stage stage;
    DisplayContainer *box;
    TextField *field;
    TextScrollerVertical *scroller = nullptr;
    Scrollbar *bar = nullptr;
};

// Joined without a line break at the end, so the text has exactly n lines; lines(2) is "riga 1"
// and "riga 2".
QString lines(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out.append(QStringLiteral("riga %1").arg(i));
    return out.join(QLatin1Char('\n'));
}
} // namespace

TEST(ScrollersTest, AShortTextHidesTheBarUntilAnEditMakesItOverflow)
{
    TextBox t(QStringLiteral("uno"));
    ASSERT_TRUE(t.bar);
    EXPECT_FALSE(t.bar->getMc()->isVisible());
    // Typed into the field, which takes the focus when pressed.
    t.stage.pointerDown(t.on(t.field));
    t.stage.pointerUp(t.on(t.field));
    EXPECT_EQ(t.stage.focus(), t.field);
    // Each round adds one line, so "uno" grows to seven lines, more than the 60 pixels of the
    // field can show.
    for (int i = 0; i < 6; ++i) {
        t.stage.keyDown(Qt::Key_Return, '\r');
        t.stage.keyDown(Qt::Key_X, 'x');
    }
    EXPECT_EQ(t.field->text(), QStringLiteral("uno\nx\nx\nx\nx\nx\nx"));
    ASSERT_GT(t.field->maxScrollV(), 1);
    EXPECT_TRUE(t.bar->getMc()->isVisible());
    // The end of the text is in view, and the thumb at the bottom.
    EXPECT_EQ(t.field->scrollV(), t.field->maxScrollV());
    EXPECT_EQ(t.bar->getScrollPercent(), 100);
    // Scrolling by keys moves the thumb too.
    t.stage.keyDown(Qt::Key_Up, 0);
    // One line up from the end takes off one step: with a maxScrollV of 5 the bar would go from
    // 100 to 80.
    EXPECT_EQ(t.bar->getScrollPercent(), (t.field->maxScrollV() - 1) * 100.0 / t.field->maxScrollV());
}

TEST(ScrollersTest, TheThumbFollowsTheTextWhileItHasTheFocusUntilAPressElsewhere)
{
    TextBox t(lines(30));
    ASSERT_TRUE(t.bar);
    const double line = 100.0 / t.field->maxScrollV();
    // Without the focus, scrolling the text by other means leaves the thumb.
    t.field->setScrollV(5);
    EXPECT_EQ(t.bar->getScrollPercent(), 0);

    // Focused, the thumb follows the keys.
    t.stage.pointerDown(t.on(t.field));
    t.stage.pointerUp(t.on(t.field));
    t.stage.keyDown(Qt::Key_Down, 0);
    EXPECT_EQ(t.field->scrollV(), 6);
    EXPECT_NEAR(t.bar->getScrollPercent(), 6 * line, 1e-9);

    // A press on something that takes no focus: the field gets the focus
    // back, and the thumb no longer follows it.
    t.stage.pointerDown(QPointF(700, 500));
    t.stage.pointerUp(QPointF(700, 500));
    EXPECT_EQ(t.stage.focus(), t.field);
    t.stage.keyDown(Qt::Key_Down, 0);
    EXPECT_EQ(t.field->scrollV(), 7);
    EXPECT_NEAR(t.bar->getScrollPercent(), 6 * line, 1e-9);

    // Pressing the text again follows it again.
    t.stage.pointerDown(t.on(t.field));
    t.stage.pointerUp(t.on(t.field));
    t.stage.keyDown(Qt::Key_Down, 0);
    EXPECT_NEAR(t.bar->getScrollPercent(), 8 * line, 1e-9);

    // A press into another field leaves the focus there.
    auto *other = new TextField;
    other->setEditable(true);
    other->setFieldSize(50, 20);
    other->setPosition(500, 400);
    t.stage.addChild(other);
    t.stage.pointerDown(t.on(other));
    t.stage.pointerUp(t.on(other));
    EXPECT_EQ(t.stage.focus(), other);
}

TEST(ScrollersTest, HoldingTheDownArrowStopsAtTheEnd)
{
    TextBox t(lines(30));
    ASSERT_TRUE(t.bar);
    DisplayObject *up = t.bar->upArrow();
    DisplayObject *thumb = t.bar->thumb();
    EXPECT_EQ(t.bar->getMc()->width(), Scrollbar::DEFAULT_SCROLLBAR_WIDTH);
    EXPECT_EQ(t.bar->getMc()->height(), Scrollbar::DEFAULT_SCROLLBAR_HEIGHT);
    EXPECT_EQ(thumb->y(), up->height());
    const int largest = t.field->maxScrollV();

    t.stage.pointerDown(t.on(t.bar->downArrow()));
    t.stage.tick();
    EXPECT_EQ(t.field->scrollV(), 1);
    t.stage.tick();
    EXPECT_EQ(t.field->scrollV(), 2);
    // Two steps are already done, so these ticks go well past the end and the percentage has to
    // stay at 100.
    for (int i = 0; i < largest + 5; ++i)
        t.stage.tick();
    EXPECT_EQ(t.bar->getScrollPercent(), 100);
    // The thumb travels from just below the up arrow over a distance of spazioMovimento, and at
    // 100 % it has covered all of it.
    EXPECT_EQ(thumb->y(), up->height() + t.bar->spazioMovimento);
    EXPECT_EQ(t.field->scrollV(), largest);
    // Released anywhere, the hold ends.
    t.stage.pointerUp(QPointF(700, 500));
    t.stage.tick();
    EXPECT_EQ(t.bar->getScrollPercent(), 100);

    // The up arrow, one step a tick.
    const QPointF inUp = t.on(up, QPointF(5, 8));
    t.stage.pointerDown(inUp);
    t.stage.tick();
    t.stage.tick();
    t.stage.pointerUp(inUp);
    // This third tick comes after the release and must not count, hence two steps in the check
    // below. With a largest of 25 that is 100 - 2 * 4 = 92.
    t.stage.tick();
    EXPECT_NEAR(t.bar->getScrollPercent(), 100 - 2 * 100.0 / largest, 1e-9);

    // A click on the track above the thumb: ten wheel units up.
    t.stage.pointerDown(t.on(t.bar->getMc(), QPointF(5, 40)));
    t.stage.pointerUp(t.on(t.bar->getMc(), QPointF(5, 40)));
    // Ten units at the text's factor of 0.5 are five steps, on top of the two made by the arrow.
    // With a largest of 25 the bar would stand at 100 - 7 * 4 = 72.
    EXPECT_NEAR(t.bar->getScrollPercent(), 100 - (2 + 10 * 0.5) * 100.0 / largest, 1e-9);
}

TEST(ScrollersTest, DraggingTheThumbSnapsWithinOnePercentOfEitherEnd)
{
    // Fractions of the thumb's travel and the percentage each must give: 99.5 % is within one of
    // the end and becomes 100, 0.5 % becomes 0, the middle stays as it is, and a drag past the end
    // is held at 100.
    const QList<std::pair<double, double>> cases{{0.995, 100}, {0.005, 0}, {0.5, 50}, {1.5, 100}};
    for (const auto &[fraction, expected] : cases) {
        // A new box for each case, so that every drag begins with the thumb at the top.
        TextBox t(lines(30));
        ASSERT_TRUE(t.bar);
        DisplayObject *thumb = t.bar->thumb();
        const double top = t.bar->upArrow()->height();
        const QPointF grip = t.on(thumb, QPointF(4, 4));
        t.stage.pointerDown(grip);
        // The three pixels to the side must have no effect; only the vertical distance counts.
        t.stage.pointerMove(grip + QPointF(3, t.bar->spazioMovimento * fraction));
        EXPECT_NEAR(t.bar->getScrollPercent(), expected, 1e-9) << fraction;
        t.stage.pointerUp(QPointF(700, 500));
        EXPECT_NEAR(thumb->y(), top + t.bar->spazioMovimento * expected / 100, 1e-9) << fraction;
        EXPECT_EQ(t.field->scrollV(), std::max(1, int(t.field->maxScrollV() * expected / 100))) << fraction;
    }
}

TEST(ScrollersTest, TheWheelScrollsTheTextAndAZeroFactorBecomesATenth)
{
    TextBox t(lines(30));
    ASSERT_TRUE(t.bar);
    const int largest = t.field->maxScrollV();
    // Four lines down, at half a step a line with the text's factor 0.5.
    t.stage.pointerWheel(t.on(t.field), -8);
    EXPECT_NEAR(t.bar->getScrollPercent(), 4 * 100.0 / largest, 1e-9);
    EXPECT_EQ(t.field->scrollV(), 4);
    // A factor of zero would make the wheel do nothing, so the setter puts 0.1 in its place.
    t.bar->setWheelBonusIncrementPercent(0);
    EXPECT_DOUBLE_EQ(t.bar->wheelBonusIncrementPercent, 0.1);
}

TEST(ScrollersTest, ContentNoTallerThanItsMaskHidesTheBarAndStaysPut)
{
    Stage stage(QSize(400, 400));
    stage.stopFrames();
    auto *box = new DisplayContainer;
    stage.addChild(box);
    auto *content = new DisplayContainer;
    content->setName(QStringLiteral("mcToScroll"));
    content->setY(7);
    auto *mask = new DisplayContainer;
    mask->setName(QStringLiteral("mcMask"));
    mask->graphics().beginFill(0);
    mask->graphics().drawRect(0, 0, 100, 100);
    box->addChild(content);
    box->addChild(mask);
    Scrollbar::drawDefaultBar(box)->setX(110);
    // Exactly as tall as the mask, 100 against 100: nothing is left to scroll, so this limit case
    // has to count as fitting.
    content->graphics().beginFill(0xFF0000);
    content->graphics().drawRect(0, 0, 100, 100);

    auto *scroller = qobject_cast<ClipScrollerVertical *>(C64::makeScrollable(box).first);
    ASSERT_TRUE(scroller);
    EXPECT_EQ(content->mask(), mask);
    EXPECT_FALSE(scroller->scrollbar()->getMc()->isVisible());
    // Setting up the scroller must not move content that fits, so the 7 given above is kept.
    EXPECT_EQ(content->y(), 7);

    // Taller content scrolls by its extra height, held within 0 and 100 %.
    content->graphics().drawRect(0, 0, 100, 300);
    content->setY(0);
    scroller->reInit();
    EXPECT_TRUE(scroller->scrollbar()->getMc()->isVisible());
    scroller->setPercentScroll(50);
    // The extra height is 300 - 100 = 200, so 50 % moves the content up by 100. The 150 asked for
    // next is held at 100 % and gives -200.
    EXPECT_EQ(content->y(), -100);
    scroller->setPercentScroll(150);
    EXPECT_EQ(content->y(), -200);
    EXPECT_EQ(scroller->scrollbar()->getScrollPercent(), 100);
    // Only the masked part takes the pointer.
    EXPECT_EQ(stage.pointerTarget(QPointF(50, 150)), &stage);
    EXPECT_EQ(stage.pointerTarget(QPointF(50, 50)), content);
}

TEST(ScrollersTest, MissingPartsWriteTheirErrorLines)
{
    // Makes an empty container when no child is given, and returns the child so that the caller
    // can still place it.
    auto named = [](DisplayContainer *parent, const QString &name, DisplayObject *child = nullptr) {
        if (!child)
            child = new DisplayContainer;
        child->setName(name);
        parent->addChild(child);
        return child;
    };
    auto text = [] { return new TextField; };
    using Build = std::function<bool(DisplayContainer *)>;
    // Each build returns true when the call was turned down as expected. The messages are compared
    // letter by letter, and the function they name is not always the one called:
    // makeScrollableText reports as makeScrollable.
    const QList<std::tuple<Build, QString>> cases{
        {[](DisplayContainer *c) { return !C64::makeScrollable(c).first; },
         "Il clip passato alla funzione makeScrollable non contiene \"txtToScroll\" o \"mcToScroll\"."},
        {[](DisplayContainer *c) { return !C64::makeScrollableText(c).first; },
         "Il clip passato alla funzione makeScrollable non contiene \"txtToScroll\"."},
        {[&](DisplayContainer *c) {
             named(c, "txtToScroll", text());
             const auto made = C64::makeScrollable(c);
             return !made.first && !made.second;
         },
         "Il clip passato alla funzione makeScrollableClip non contiene ne' \"mcScrollbarV\" ne' \"mcScrollbarH\"."},
        {[](DisplayContainer *c) { return !C64::makeScrollableClip(c).first; },
         "Il clip passato alla funzione makeScrollable non contiene \"mcToScroll\"."},
        {[&](DisplayContainer *c) {
             named(c, "mcToScroll");
             return !C64::makeScrollable(c).first;
         },
         "Il clip passato alla funzione makeScrollableClip non contiene \"mcMask\"."},
        {[&](DisplayContainer *c) {
             named(c, "mcUp");
             named(c, "mcDown")->setY(100);
             Scrollbar bar(c);
             return !bar.isActive();
         },
         "Nella scrollbar non ho trovato il clip \"mcBar\""},
    };
    for (const auto &[build, message] : cases) {
        // A fresh clip for each case, so that parts added by one build cannot satisfy the next.
        DisplayContainer clip;
        LogCapture log;
        EXPECT_TRUE(build(&clip)) << message.toStdString();
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("*ERRORE* ") + message});
    }
}

TEST(ScrollersTest, ABarWithoutItsThumbIgnoresInput)
{
    Stage stage(QSize(100, 200));
    stage.stopFrames();
    DisplayContainer *clip = Scrollbar::drawDefaultBar(&stage);
    // The thumb has to go before the Scrollbar is built on the clip. removeChild hands the child
    // back, and deleting it is then up to the caller.
    delete clip->removeChild(clip->childByName(QStringLiteral("mcBar")));
    // Takes up the error line that a bar without "mcBar" writes when it is built.
    LogCapture log;
    auto *bar = new Scrollbar(clip);
    int announced = 0;
    clip->addEventListener(ScrollbarEvent::SCROLL_CHANGED, clip, [&](Event &) { ++announced; });
    // Both ways of moving the bar are tried, a held arrow with a tick and then the wheel; neither
    // may change the percentage or send an event.
    stage.pointerDown(clip->childByName(QStringLiteral("mcDown"))->localToGlobal(QPointF(5, 2)));
    stage.tick();
    bar->wheel(-3);
    EXPECT_EQ(bar->getScrollPercent(), 0);
    EXPECT_EQ(announced, 0);
}
