/*
 * Starts the whole application on a test stage and reads its behaviour from the log, the exit
 * codes and the display tree. AppRun sets up the device, catches the log and holds the frames
 * still, so that each test decides what happens after the constructor. The tests then send keys,
 * application states or push events and look for the lines their handlers write. MainContainer and
 * DataManager are reached through class-wide access, so tests that go on to another start reset
 * the data manager first.
 */
#include "BrentolaTessavo.h"

#include "Globals.h"
#include "Layout.h"
#include "app/FullScreenSpinner.h"
#include "app/MainContainer.h"
#include "app/data/DataManager.h"
#include "azure/push/AzureEventRegistration.h"
#include "azure/push/AzurePushNotification.h"
#include "support/LogCapture.h"
#include "support/LoopHelpers.h"
#include "support/TestPlatform.h"

#include "platform/Log.h"
#include "platform/display/Stage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::LogCapture;
using testsupport::TestPlatform;

namespace {
// One start of the application on a fresh surface.
struct AppRun {
    explicit AppRun(TestPlatform &p, QSize screen = QSize(1080, 1920)) : stage(screen)
    {
        // Frames drive the wait for the container to become ready. Stopped before the application
        // is made, they leave onStartupApp out until a test calls startFrames.
        stage.stopFrames();
        p.platform().device().setPlayerType(QStringLiteral("Desktop"));
        p.platform().device().setVersion(QStringLiteral("LNX 6,4,2"));
        // The handler keeps `this`, so a run must stay where it was made. It records the code, so
        // the test program itself does not end.
        p.platform().application().setExitHandler([this](int code) { exits << code; });
        app = new BrentolaTessavo(&stage);
    }
    QStringList facts() const { return log.lines.filter(QRegularExpression(QStringLiteral("^>>> "))); }

    LogCapture log;
    platform::Stage stage;
    BrentolaTessavo *app = nullptr;
    QList<int> exits;
};
} // namespace

TEST(BrentolaTessavoTest, LogsTheThirteenStartupFactsInOrder)
{
    TestPlatform platform;
    AppRun run(platform);
    const QString uid = Globals::deviceUid();
    // The canvas is 1440 wide and the screen 1080, at the same height, so (1440 - 1080) / 2 = 180
    // is cut off on either side; that is the x of both bounds.
    EXPECT_EQ(run.facts(), (QStringList{
                               ">>> versionNumber:   8.5.1",
                               ">>> xmlAspectRatio:  portrait",
                               ">>> aspectRatio:     portrait",
                               ">>> deviceUid:       " + uid,
                               ">>> deviceType:      DSK",
                               ">>> isDebugger:      false",
                               ">>> deviceLocale:    it_IT",
                               ">>> hasNetwork:      false",
                               ">>> size:     \t    (w:1440,h:1920)",
                               ">>> deviceSize:      (w:1080,h:1920)",
                               ">>> safeBounds:      (x=180, y=0, w=1080, h=1920)",
                               ">>> visibleBounds:   (x=180, y=0, w=1080, h=1920)",
                               ">>> xmlRetina:       true",
                           }));
    EXPECT_EQ(run.stage.childAt(0), run.app);
    EXPECT_TRUE(platform.platform().application().keepAwake());
}

TEST(BrentolaTessavoTest, UnreadableDescriptorLogsNullsAndStartsAnyway)
{
    TestPlatform::Setup setup;
    setup.descriptor = QString();
    TestPlatform platform(setup);
    // With no descriptor to name an orientation, the aspect ratio has to follow the screen, hence
    // a landscape one. The canvas is then 1440 high on a screen of 1080, and the 180 moves from x
    // to y.
    AppRun run(platform, QSize(1920, 1080));
    const QStringList facts = run.facts();
    ASSERT_EQ(facts.size(), 13);
    EXPECT_EQ(facts[0], QStringLiteral(">>> versionNumber:   null"));
    EXPECT_EQ(facts[1], QStringLiteral(">>> xmlAspectRatio:  null"));
    EXPECT_EQ(facts[2], QStringLiteral(">>> aspectRatio:     landscape"));
    EXPECT_EQ(facts[11], QStringLiteral(">>> visibleBounds:   (x=0, y=180, w=1920, h=1080)"));
    EXPECT_EQ(facts[12], QStringLiteral(">>> xmlRetina:       false"));
}

TEST(BrentolaTessavoTest, WithoutAMachineIdTheStoredIdentifierIsLoggedOnEveryRun)
{
    QTemporaryDir storage;
    TestPlatform::Setup setup;
    setup.machineId = std::nullopt;
    // The folder belongs to the test and not to a platform, so what the first run stored is still
    // there for the second.
    setup.storageDirectory = storage.path();
    QString logged;
    {
        TestPlatform platform(setup);
        AppRun run(platform);
        // The label takes 21 characters: 4 for ">>> ", 10 for "deviceUid:" and 7 spaces. Should
        // the line be missing, value(3) gives an empty string and the size check below stops the
        // test.
        logged = run.facts().value(3).mid(21);
        ASSERT_EQ(logged.size(), 32);
        EXPECT_EQ(platform.platform().privateStore().item(Globals::DEVICE_ID_ITEM), logged.toUtf8());
    }
    TestPlatform platform(setup);
    AppRun next(platform);
    EXPECT_EQ(next.facts().value(3), QStringLiteral(">>> deviceUid:       ") + logged);
}

TEST(BrentolaTessavoTest, BackKeyIsPreventedAndExitsOtherKeysAreLeftAlone)
{
    TestPlatform platform;
    AppRun run(platform);
    // keyDown and keyUp return true when nobody prevented the event. Releasing the back key counts
    // among the harmless ones: only pressing it ends the application.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Backspace), int('A'), 0}) {
        EXPECT_TRUE(run.stage.keyDown(key)) << key;
        EXPECT_TRUE(run.stage.keyUp(platform::Stage::BACK_KEY));
    }
    EXPECT_TRUE(run.exits.isEmpty());
    EXPECT_FALSE(run.log.lines.contains("back key: the application ends"));
    EXPECT_FALSE(run.stage.keyDown(platform::Stage::BACK_KEY));
    EXPECT_EQ(run.exits, QList<int>{0});
    EXPECT_EQ(run.log.lines.count("back key: the application ends"), 1);
}

TEST(BrentolaTessavoTest, LifecycleEventsReachTheirHandlers)
{
    TestPlatform platform;
    AppRun run(platform);
    // Drops the startup facts, so that the list below holds only what the events caused.
    run.log.lines.clear();
    platform.platform().application().start({});
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.log.lines.size() >= 2; }));
    // Emitted by hand, as no window system does it here. Inactive and Suspended each lead to
    // onDeactivateApp, which is why it is expected twice in a row.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // The push registrations that activation starts find no service and log their failed attempts.
    QStringList handlers = run.log.lines;
    handlers.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ERROR: ")); });
    EXPECT_EQ(handlers, (QStringList{"onInvokeApp", "onActivateApp", "onDeactivateApp", "onDeactivateApp", "onActivateApp"}));
}

TEST(BrentolaTessavoTest, TheMainContainerIsScaledAndCentredOnTheScreen)
{
    struct Case {
        QString orientation;
        QSize screen;
        double scale, x, y;
    };
    // The scale is the larger of the two ratios of screen to canvas, so the canvas covers the
    // screen and its overhang is split evenly. For 1440x2560 that is 2560 / 1920 = 1.333; the
    // canvas of 1440 becomes 1920 wide, and x is (1440 - 1920) / 2 = -240. At 1536x2048 both
    // ratios agree and nothing hangs over.
    const QList<Case> cases{
        {"portrait", QSize(1080, 1920), 1, -180, 0},
        {"portrait", QSize(1440, 2560), 2560.0 / 1920, -240, 0},
        {"portrait", QSize(1536, 2048), 2048.0 / 1920, 0, 0},
        {"landscape", QSize(1920, 1080), 1, 0, -180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height()).toStdString());
        TestPlatform::Setup setup;
        setup.descriptor = TestPlatform::descriptorXml(c.orientation);
        TestPlatform platform(setup);
        AppRun run(platform, c.screen);
        auto *container = qobject_cast<MainContainer *>(run.app->childAt(0));
        ASSERT_TRUE(container);
        EXPECT_EQ(MainContainer::that(), container);
        EXPECT_DOUBLE_EQ(container->scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(container->scaleY(), c.scale);
        EXPECT_NEAR(container->x(), c.x, 1e-9);
        EXPECT_NEAR(container->y(), c.y, 1e-9);
        // Waiting for data: the busy spinner at the canvas centre.
        EXPECT_TRUE(container->spinner()->dimmingBackdrop()->isVisible());
        EXPECT_EQ(container->spinner()->x(), Layout::that().size().width / 2);
        // The data manager outlives the run, so it is reset before the next case starts another
        // application.
        DataManager::reset();
    }
}

TEST(BrentolaTessavoTest, PushStartsOnceTheContainerIsReadyAndTokensAreLogged)
{
    TestPlatform platform;
    // A package the data manager gets ready with offline: shipped content
    // and configuration.
    for (const auto &[file, bytes] : {std::pair{"app/storage/config.json", QByteArray(R"({"Data": {}})")},
                                      std::pair{"app/storage/www/index.html", QByteArray("<html></html>")}}) {
        QDir().mkpath(QFileInfo(platform.path(file)).path());
        QFile out(platform.path(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    AppRun run(platform);
    EXPECT_FALSE(run.log.lines.contains(QStringLiteral("onStartupApp")));
    // From here on the readiness poll can run; until now the log must not show onStartupApp.
    run.stage.startFrames();
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.log.lines.contains(QStringLiteral("onStartupApp")); }, 10000));
    EXPECT_TRUE(MainContainer::that()->ready());
    EXPECT_TRUE(DataManager::that().ready());
    EXPECT_EQ(AzurePushNotification::that()->cgm(), Globals::GCM_PROJECT_NUMBER());
    // The poll has stopped: the handler ran once.
    testsupport::spinFor(100);
    EXPECT_EQ(run.log.lines.count(QStringLiteral("onStartupApp")), 1);

    AzureEventRegistration done(QStringLiteral("TOKEN-1"));
    // The handler runs inside dispatchEvent, so the log can be checked at once and the event may
    // live on the stack.
    AzurePushNotification::that()->dispatchEvent(done);
    EXPECT_TRUE(run.log.lines.contains(QStringLiteral("onPushRegistrationToken TOKEN-1")));
    DataManager::reset();
}
