#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

#include "support/LoopHelpers.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// A clip of frames "a", (none), "b", "c"; each frame shows its own shape.
MovieClip *labelled(QList<Shape *> *contents = nullptr)
{
    auto *clip = new MovieClip;
    // The null label leaves frame 2 unlabelled, which gives four frames but three labels.
    for (const QString &label : {QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")}) {
        auto *shape = new Shape;
        clip->addFrame(label, shape);
        // Entries follow frame order, so index i holds the content of frame i + 1.
        if (contents)
            contents->append(shape);
    }
    return clip;
}
} // namespace

TEST(MovieClip, LabelsFramesAndGotoRules)
{
    std::unique_ptr<MovieClip> clip(labelled());
    // The first addFrame takes the place of the empty frame that a fresh clip has, otherwise this
    // would be 5.
    EXPECT_EQ(clip->totalFrames(), 4);
    ASSERT_EQ(clip->currentLabels().size(), 3);
    EXPECT_EQ(clip->currentLabels()[1].name, "b");
    EXPECT_EQ(clip->currentLabels()[1].frame, 3);

    EXPECT_TRUE(clip->gotoAndStop(2));
    EXPECT_EQ(clip->currentLabel(), "a"); // the nearest label before
    EXPECT_TRUE(clip->currentFrameLabel().isNull());
    EXPECT_FALSE(clip->isPlaying());

    EXPECT_TRUE(clip->gotoAndPlay(QStringLiteral("c")));
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_TRUE(clip->isPlaying());

    // An unknown label changes nothing; frame numbers are clamped.
    EXPECT_FALSE(clip->gotoAndStop(QStringLiteral("_up")));
    EXPECT_EQ(clip->currentFrame(), 4);
    // With an unknown label even the stop is skipped, so the clip keeps the playing state set by
    // gotoAndPlay above.
    EXPECT_TRUE(clip->isPlaying());
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 4);
    clip->gotoAndStop(-3);
    EXPECT_EQ(clip->currentFrame(), 1);

    // A fresh clip has one empty frame, no labels.
    MovieClip plain;
    EXPECT_EQ(plain.totalFrames(), 1);
    EXPECT_TRUE(plain.currentLabels().isEmpty());
    EXPECT_TRUE(plain.currentLabel().isNull());
}

TEST(MovieClip, ScenesKeepTheirOwnLabels)
{
    MovieClip clip;
    clip.addScene(QStringLiteral("intro"));
    clip.addFrame(QStringLiteral("start"));
    clip.addFrame();
    clip.addScene(QStringLiteral("button"));
    clip.addFrame(QStringLiteral("_up"));
    clip.addFrame(QStringLiteral("_down"));
    ASSERT_EQ(clip.scenes().size(), 2);
    // Before any goto the clip is on frame 1, and currentLabels() covers just the scene that holds
    // it.
    EXPECT_EQ(clip.currentScene().name, "intro");
    EXPECT_EQ(clip.currentLabels().size(), 1);
    // The label is found although it belongs to a scene other than the current one. Frame numbers
    // run on across scenes: intro has 1 and 2, so _up is 3 and _down is 4.
    ASSERT_TRUE(clip.gotoAndStop(QStringLiteral("_down")));
    EXPECT_EQ(clip.currentFrame(), 4);
    EXPECT_EQ(clip.currentScene().name, "button");
    EXPECT_EQ(clip.currentLabels().size(), 2);
    EXPECT_EQ(clip.currentScene().firstFrame, 3);
}

TEST(MovieClip, OnlyTheCurrentFramesContentIsAChildUnderCodeAddedOnes)
{
    QList<Shape *> shapes;
    std::unique_ptr<MovieClip> clip(labelled(&shapes));
    auto *overlay = new Shape;
    clip->addChild(overlay);
    EXPECT_EQ(clip->children(), (QList<DisplayObject *>{shapes[0], overlay}));
    clip->gotoAndStop(QStringLiteral("b"));
    // The new frame's content takes index 0, beneath the overlay, instead of being appended on top
    // of it.
    EXPECT_EQ(clip->children(), (QList<DisplayObject *>{shapes[2], overlay}));
    // Off-frame content stays the clip's own.
    EXPECT_EQ(shapes[0]->parent(), clip.get());
    // parent() is kept while displayParent() is null, so a shape off its frame is held by the clip
    // without being part of the display tree.
    EXPECT_EQ(shapes[0]->displayParent(), nullptr);
}

TEST(MovieClip, PlayingClipsAdvanceOnTheirStagesTicksAndLoop)
{
    Stage stage(QSize(10, 10));
    stage.stopFrames();
    MovieClip *clip = labelled();
    stage.addChild(clip);
    std::unique_ptr<MovieClip> offStage(labelled());
    QList<int> seen;
    for (int i = 0; i < 5; ++i) {
        stage.tick();
        seen << clip->currentFrame();
    }
    // A labelled clip plays from the start without a play() call: from frame 1 the ticks give 2, 3
    // and 4, then wrap to 1 and reach 2.
    EXPECT_EQ(seen, (QList<int>{2, 3, 4, 1, 2}));
    EXPECT_EQ(offStage->currentFrame(), 1);

    // A frame script runs on entering its frame and may stop the clip.
    int runs = 0;
    clip->addFrameScript(4, [&] {
        ++runs;
        clip->stop();
    });
    // From frame 2 the first tick reaches 3 and the second 4, where the script stops the clip. The
    // third must leave it there, so the script has run once.
    stage.tick();
    stage.tick();
    stage.tick();
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_EQ(runs, 1);
}

TEST(MovieClip, TheStageTicksOnlyWhileAListenerOrAPlayingClipWantsFrames)
{
    Stage stage(QSize(10, 10));
    // Nothing to do: the first tick is the last.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !stage.ticking(); }));

    QObject owner;
    int ticks = 0;
    const quint64 listener = stage.addEventListener(Stage::ENTER_FRAME, &owner, [&](Event &) { ++ticks; });
    EXPECT_TRUE(stage.ticking());
    ASSERT_TRUE(testsupport::waitUntil([&] { return ticks >= 3; }));
    stage.removeEventListener(listener);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !stage.ticking(); }));

    // A playing clip put on the stage wakes it and keeps it going.
    MovieClip *clip = labelled();
    stage.addChild(clip);
    EXPECT_TRUE(stage.ticking());
    ASSERT_TRUE(testsupport::waitUntil([&] { return clip->currentFrame() == 4; }));
    clip->stop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !stage.ticking(); }));
    const int stoppedAt = clip->currentFrame();
    clip->play();
    EXPECT_TRUE(stage.ticking());
    ASSERT_TRUE(testsupport::waitUntil([&] { return clip->currentFrame() != stoppedAt; }));

    // Frames stopped by a test stay stopped, listeners or not.
    stage.stopFrames();
    stage.addEventListener(Stage::ENTER_FRAME, &owner, [&](Event &) { ++ticks; });
    EXPECT_FALSE(stage.ticking());
}
