/*
 * Shows recording panels in a container and compares the calls they get, in order, with the order
 * expected for each kind of transition. Panels, the store callback and clicks write into one
 * shared journal, so the order across objects can be checked and not just the calls of one panel.
 * Frames are stepped by hand with tick(), while transitions run on real time and are awaited. The
 * spinner serves as a second witness: its clear backdrop is up while a transition runs and gone
 * afterwards.
 */
#include "app/MainContainer.h"

#include "Common.h"
#include "app/FullScreenSpinner.h"
#include "app/data/DataArchive.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using platform::DisplayContainer;
using platform::Stage;
using testsupport::waitUntil;

namespace {
// Writes the data handed to init() as short text. QJsonObject keeps its keys sorted, so the text
// does not depend on the order of insertion: "hideBackGround" comes before "k".
QString describe(const QJsonValue &v)
{
    if (!v.isObject())
        return v.isNull() ? QStringLiteral("null") : v.toVariant().toString();
    QStringList parts;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        parts << it.key() + QLatin1Char(':') + it.value().toVariant().toString();
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A full-canvas panel that writes every call it gets into a shared journal.
class RecordingPanel : public DisplayContainer, public IPanel {
public:
    // The journal is held by reference and is written to even from the destructor, so it must
    // outlive the panel.
    RecordingPanel(QString name, QStringList &journal) : m_name(std::move(name)), m_journal(journal)
    {
        // The filled area gives the panel something to hit, so that a click at 700, 900 can land
        // on it.
        graphics().beginFill(0xFFFFFF);
        graphics().drawRect(0, 0, 1440, 1920);
        addEventListener(platform::MouseEvent::CLICK, this, [this](platform::Event &) { note("click"); });
    }
    ~RecordingPanel() override { note("destroyed"); }
    void init(const QJsonValue &data) override
    {
        // Noted before the hook runs, so calls caused by a nested showPanel() come after this
        // entry.
        note("init " + describe(data));
        if (onInit)
            onInit();
    }
    void dispose() override { note("dispose"); }
    DisplayContainer *clip() override { return this; }
    void setActive(bool active) override { note(active ? "active" : "inactive"); }

    std::function<void()> onInit;

private:
    void note(const QString &what) { m_journal << m_name + QLatin1Char('.') + what; }
    QString m_name;
    QStringList &m_journal;
};

struct Fixture {
    Fixture() : stage(QSize(1440, 1920))
    {
        // Without this, frames could pass on their own and the start-up poll would no longer be
        // under the test's control.
        stage.stopFrames();
        Common::init(&stage);
        MainContainer::Startup startup;
        // The callbacks read the fixture's members when called, so a test can change the state
        // after the container is built.
        startup.dataReady = [this] { return dataReady; };
        startup.dataArchive = [this] { return archive; };
        startup.storeDataArchive = [this](std::shared_ptr<DataArchive> a) {
            journal << "store " + a->UpdateDATAVersion();
        };
        startup.firstPanel = [this] { return panel("first"); };
        container = new MainContainer(startup);
        stage.addChild(container);
    }
    ~Fixture()
    {
        // Before the journal goes: the panels note their end in it.
        delete container;
        // Clears the shared pointer while the stage still exists, since the stage is a member and
        // goes after this body.
        Common::init(nullptr);
    }

    std::unique_ptr<IPanel> panel(const QString &name) { return std::make_unique<RecordingPanel>(name, journal); }
    // Shows `name` at once and starts the journal afresh.
    void showNow(const QString &name)
    {
        // Without a transition name the panel is in place when the call returns, so clearing the
        // journal drops its own init and active entries.
        container->showPanel(panel(name));
        journal.clear();
    }
    bool has(const QString &line) const { return journal.contains(line); }
    // The journal without the destructions, whose moment is the loop's.
    QStringList calls() const
    {
        QStringList out = journal;
        // Filtered out so that comparisons of call order do not depend on when a panel is deleted.
        // Tests that care about it wait for the entry by name.
        out.removeIf([](const QString &l) { return l.endsWith(QStringLiteral(".destroyed")); });
        return out;
    }
    int spinnerShow() const
    {
        const FullScreenSpinner *s = container->spinner();
        // The dimming backdrop is tested first and gives 1. The error display uses that backdrop
        // too, so it would also read as 1 here.
        if (s->dimmingBackdrop()->isVisible())
            return 1;
        return s->clearBackdrop()->isVisible() ? -1 : 0;
    }
    void click()
    {
        stage.pointerDown({700, 900});
        stage.pointerUp({700, 900});
    }

    testsupport::TestPlatform platform;
    Stage stage;
    MainContainer *container;
    // Members are destroyed in reverse order, so the journal would go before the stage. That is
    // why the destructor above deletes the container itself.
    QStringList journal;
    bool dataReady = false;
    std::shared_ptr<DataArchive> archive;
};
} // namespace

TEST(MainContainer, WaitsForTheDataThenAdoptsThePendingConfigurationBeforeTheFirstPanel)
{
    Fixture f;
    EXPECT_EQ(MainContainer::that(), f.container);
    f.archive = std::make_shared<DataArchive>(QJsonObject{{"UpdateDATAVersion", "1"}});
    // A newer configuration waits inside the current one. Start-up has to take it over before any
    // panel can read the old one.
    f.archive->setLastVersion(std::make_shared<DataArchive>(QJsonObject{{"UpdateDATAVersion", "2"}}));
    f.container->init();
    EXPECT_EQ(f.spinnerShow(), 1);
    EXPECT_TRUE(f.container->spinner()->animation()->isPlaying());
    // Two frames with the data not ready: the poll must go on without showing or storing anything.
    f.stage.tick();
    f.stage.tick();
    EXPECT_FALSE(f.container->ready());
    EXPECT_TRUE(f.journal.isEmpty());

    f.dataReady = true;
    f.stage.tick();
    EXPECT_TRUE(f.container->ready());
    // The order is the point: version 2 is stored before the first panel's init() runs.
    EXPECT_EQ(f.journal, (QStringList{"store 2", "first.init null"}));
    // The same archive object now holds the newer content, so code that kept a pointer to it sees
    // version 2. The pending one is released.
    EXPECT_EQ(f.archive->UpdateDATAVersion(), "2");
    EXPECT_FALSE(f.archive->lastVersion());
    // The busy display has given way to the clear backdrop, which stays up while the first panel
    // fades in.
    EXPECT_EQ(f.spinnerShow(), -1);

    // Only the fade-in runs; then the spinner is idle and the panel active.
    ASSERT_TRUE(waitUntil([&] { return f.has("first.active"); }));
    EXPECT_EQ(f.spinnerShow(), 0);
    EXPECT_FALSE(f.container->spinner()->animation()->isPlaying());
    EXPECT_EQ(f.container->currentPanel()->clip()->alpha(), 1);
    // The poll has stopped: no second first panel.
    f.stage.tick();
    EXPECT_EQ(f.journal.filter("first.init").size(), 1);
}

TEST(MainContainer, NoPendingConfigurationMeansNothingIsStored)
{
    Fixture f;
    f.archive = std::make_shared<DataArchive>(QJsonObject{{"UpdateDATAVersion", "1"}});
    f.dataReady = true;
    f.container->init();
    f.stage.tick();
    EXPECT_EQ(f.journal, QStringList{"first.init null"});
}

TEST(MainContainer, EachTransitionCallsThePanelsInItsOrder)
{
    struct Row {
        QString transition;
        QJsonValue data;
        QStringList calls;
        int spinnerDuring;
    };
    const QJsonValue record = QJsonObject{{"k", 1}};
    // Fades and slides need both panels on stage, so B is initialised before A is retired. The
    // zoom disposes of A first, without an inactive call, and without a transition A is finished
    // before B starts. The slide from the left adds hideBackGround to the data, and makes an
    // object for it when the data is null.
    const QList<Row> rows{
        {MainContainer::FADE, record, {"B.init {k:1}", "A.inactive", "A.dispose", "B.active"}, -1},
        {MainContainer::ENTER_FROM_RIGHT, record, {"B.init {k:1}", "A.inactive", "A.dispose", "B.active"}, -1},
        {MainContainer::ENTER_FROM_LEFT, record,
         {"B.init {hideBackGround:true,k:1}", "A.inactive", "A.dispose", "B.active"}, -1},
        {MainContainer::ENTER_FROM_LEFT, QJsonValue::Null,
         {"B.init {hideBackGround:true}", "A.inactive", "A.dispose", "B.active"}, -1},
        {MainContainer::ZOOMIN, record, {"A.dispose", "B.init {k:1}", "B.active"}, -1},
        {QString(), record, {"A.inactive", "A.dispose", "B.init {k:1}", "B.active"}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.transition.isNull() ? QStringLiteral("immediate") : row.transition).toStdString());
        Fixture f;
        f.showNow("A");
        // Turns null when the object is deleted, which allows the check at the end without
        // touching a dead panel.
        QPointer<DisplayContainer> a = f.container->currentPanel()->clip();
        f.container->showPanel(f.panel("B"), row.data, row.transition);
        // Read straight after the call: an animated transition is still running, an immediate one
        // is already over and shows 0.
        EXPECT_EQ(f.spinnerShow(), row.spinnerDuring);
        // The deletion can come later than the calls, so both ends are awaited before the children
        // are counted.
        ASSERT_TRUE(waitUntil([&] { return f.has("B.active") && f.has("A.destroyed"); }));
        EXPECT_EQ(f.calls(), row.calls);
        EXPECT_EQ(f.spinnerShow(), 0);
        // Only the new panel is left, fully shown in its place.
        ASSERT_EQ(f.container->panels()->numChildren(), 1);
        DisplayContainer *b = f.container->currentPanel()->clip();
        EXPECT_EQ(f.container->panels()->childAt(0), b);
        EXPECT_EQ(b->alpha(), 1);
        EXPECT_EQ(b->x(), 0);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(a.isNull());
    }
}

TEST(MainContainer, TheZoomShowsAPictureGrowingAboutThePanelsCentre)
{
    Fixture f;
    f.container->showPanel(f.panel("B"), QJsonValue::Null, MainContainer::ZOOMIN);
    // While the zoom runs, no panel is current yet. If there were one, this would give null and
    // the assertion below would stop the test.
    auto *b = f.container->currentPanel() ? nullptr : qobject_cast<DisplayContainer *>(f.container->panels()->childAt(0));
    ASSERT_TRUE(b);
    // The panel itself stays hidden while its picture, the second child, is scaled in its place.
    EXPECT_FALSE(b->isVisible());
    ASSERT_EQ(f.container->panels()->numChildren(), 2);
    platform::DisplayObject *holder = f.container->panels()->childAt(1);
    // Half of 1440 and half of 1920. Scaling works about an object's origin, so placing the holder
    // there makes the picture grow about the centre.
    EXPECT_EQ(holder->x(), 720);
    EXPECT_EQ(holder->y(), 960);
    // A scale strictly between the two bounds catches the zoom part way, and the equal factors
    // checked next rule out distortion.
    ASSERT_TRUE(waitUntil([&] { return holder->scaleX() < 1.9 && holder->scaleX() > 1; }));
    EXPECT_EQ(holder->scaleX(), holder->scaleY());
    ASSERT_TRUE(waitUntil([&] { return f.has("B.active"); }));
    EXPECT_EQ(f.container->panels()->numChildren(), 1);
    EXPECT_TRUE(b->isVisible());
}

TEST(MainContainer, AnUnknownTransitionLeavesTheCurrentPanelAndDropsTheNewOne)
{
    Fixture f;
    f.showNow("A");
    f.container->showPanel(f.panel("B"), QJsonValue::Null, QStringLiteral("slide"));
    // The container took ownership of B, so it has to delete it even though it never shows it. B
    // gets no init() call either, as the empty list of calls shows.
    ASSERT_TRUE(waitUntil([&] { return f.has("B.destroyed"); }));
    EXPECT_TRUE(f.calls().isEmpty());
    EXPECT_EQ(f.spinnerShow(), 0);
    EXPECT_EQ(f.container->panels()->numChildren(), 1);
}

TEST(MainContainer, AShowPanelDuringATransitionStopsItAndDropsTheArrivingPanel)
{
    Fixture f;
    f.showNow("A");
    f.container->showPanel(f.panel("B"), QJsonValue::Null, MainContainer::FADE);
    DisplayContainer *a = f.container->currentPanel()->clip();
    // Waits until the fade has visibly begun. Otherwise the alpha of 1 checked below could simply
    // be the starting value.
    ASSERT_TRUE(waitUntil([&] { return a->alpha() < 0.9; }));
    // The unknown name makes the new request show nothing, so what follows is purely the effect of
    // stopping the running fade.
    f.container->showPanel(f.panel("C"), QJsonValue::Null, QStringLiteral("bogus"));
    // The arriving panel is disposed and removed; the leaving one is back.
    EXPECT_EQ(f.calls(), (QStringList{"B.init null", "A.inactive", "B.dispose", "A.active"}));
    EXPECT_EQ(a->alpha(), 1);
    EXPECT_EQ(f.spinnerShow(), 0);
    ASSERT_TRUE(waitUntil([&] { return f.has("B.destroyed") && f.has("C.destroyed"); }));
    EXPECT_EQ(f.container->panels()->children(), QList<platform::DisplayObject *>{a});

    // A slide over a stopped zoom: the zoom's picture goes too.
    f.journal.clear();
    // The zoom has already disposed of A when the slide begins, so there is no old panel to bring
    // back. D is dropped and E comes in alone, which is why no inactive call appears.
    f.container->showPanel(f.panel("D"), QJsonValue::Null, MainContainer::ZOOMIN);
    f.container->showPanel(f.panel("E"), QJsonValue::Null, MainContainer::ENTER_FROM_RIGHT);
    ASSERT_TRUE(waitUntil([&] { return f.has("E.active") && f.has("D.destroyed"); }));
    EXPECT_EQ(f.calls(), (QStringList{"A.dispose", "D.init null", "D.dispose", "E.init null", "E.active"}));
    EXPECT_EQ(f.container->panels()->numChildren(), 1);
}

TEST(MainContainer, TouchesDuringTransitionsAndWhileWaitingDoNotReachThePanels)
{
    Fixture f;
    f.showNow("A");
    // Shows first that a click at this point does reach a panel at rest. Without it, the missing
    // clicks below would prove nothing.
    f.click();
    EXPECT_EQ(f.journal, QStringList{"A.click"});

    f.journal.clear();
    f.container->showPanel(f.panel("B"), QJsonValue::Null, MainContainer::ENTER_FROM_LEFT);
    // Sent while both panels are on stage: neither may get it.
    f.click();
    ASSERT_TRUE(waitUntil([&] { return f.has("B.active"); }));
    EXPECT_TRUE(f.journal.filter(".click").isEmpty());
    f.click();
    EXPECT_EQ(f.journal.filter(".click"), QStringList{"B.click"});

    // The busy spinner blocks input too.
    f.container->spinner()->setShow(1);
    f.click();
    // The one click still counted is the earlier one on B.
    EXPECT_EQ(f.journal.filter(".click").size(), 1);
}

TEST(MainContainer, DisposeEndsTheTransitionAndDisposesBothPanels)
{
    Fixture f;
    f.container->init();
    f.showNow("A");
    f.container->showPanel(f.panel("B"), QJsonValue::Null, MainContainer::FADE);
    // Called in mid-fade. A was already told it is inactive when the fade began, so it is not made
    // active again as it would be when another showPanel() stops the fade. The arriving panel is
    // disposed of before the leaving one.
    f.container->dispose();
    ASSERT_TRUE(waitUntil([&] { return f.has("A.destroyed") && f.has("B.destroyed"); }));
    EXPECT_EQ(f.calls(), (QStringList{"B.init null", "A.inactive", "B.dispose", "A.dispose"}));
    EXPECT_EQ(f.container->currentPanel(), nullptr);
    // The start-up poll has stopped as well.
    f.dataReady = true;
    // With the data now ready, this frame would start the first panel if the poll were still
    // running.
    f.stage.tick();
    EXPECT_FALSE(f.container->ready());
}

TEST(MainContainer, APanelWhoseInitShowsAnotherPanelHandsOverCleanly)
{
    Fixture f;
    f.showNow("A");
    auto b = std::make_unique<RecordingPanel>("B", f.journal);
    // Runs inside the outer showPanel(), before its fade has started. The inner call must win, and
    // the outer one must not go on with B once init() returns.
    b->onInit = [&f] { f.container->showPanel(f.panel("C")); };
    f.container->showPanel(std::move(b), QJsonValue::Null, MainContainer::FADE);
    ASSERT_TRUE(waitUntil([&] { return f.has("A.destroyed") && f.has("B.destroyed"); }));
    // Gives any leftover step of the abandoned fade time to act, which would show up as extra
    // calls, a changed alpha or a spinner left on.
    testsupport::spinFor(600);
    // B is disposed of without ever becoming active. C has no transition, so A is then retired in
    // the immediate order, before C is initialised.
    EXPECT_EQ(f.calls(), (QStringList{"B.init null", "B.dispose", "A.inactive", "A.dispose", "C.init null", "C.active"}));
    EXPECT_EQ(f.spinnerShow(), 0);
    ASSERT_EQ(f.container->panels()->numChildren(), 1);
    EXPECT_EQ(f.container->panels()->childAt(0), f.container->currentPanel()->clip());
    EXPECT_EQ(f.container->currentPanel()->clip()->alpha(), 1);
}
