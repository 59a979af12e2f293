/*
 * Feeds an Application hand-emitted state signals from qGuiApp and records the events it
 * dispatches. The launch test depends on its order: one state change before start(), two starts, a
 * wait for the queued announcement, then a run of state changes. Exit codes go to the installed
 * handler within the exit() call, so that test runs no event loop.
 */
#include "platform/app/Application.h"

#include "platform/app/InvokeEvent.h"
#include "support/LoopHelpers.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using platform::Application;

TEST(ApplicationTest, LaunchIsInvokeThenActivateAndLaterStatesFollowTheSystem)
{
    QObject owner;
    Application app;
    QStringList seen;
    QStringList arguments;
    for (const QString &type : {platform::InvokeEvent::INVOKE, Application::ACTIVATE, Application::DEACTIVATE, Application::SUSPEND}) {
        app.addEventListener(type, &owner, [&](platform::Event &e) {
            seen << e.type();
            if (auto *invoke = dynamic_cast<platform::InvokeEvent *>(&e))
                arguments = invoke->arguments();
        });
    }
    // System states before the launch is announced change nothing.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    app.start({QStringLiteral("--x")});
    app.start({QStringLiteral("--again")});
    EXPECT_TRUE(seen.isEmpty()); // announced from the event loop
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() == 2; }));

    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Six emissions add only three events: the first Active follows the launch's own activate,
    // this Inactive repeats the one before, and Hidden comes after Suspended.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Gives a late or surplus event time to arrive before the exact comparison.
    testsupport::spinFor(20);
    EXPECT_EQ(seen, (QStringList{"invoke", "activate", "deactivate", "suspend", "activate"}));
    EXPECT_EQ(arguments, QStringList{QStringLiteral("--x")});
}

TEST(ApplicationTest, ExitGoesToTheHandler)
{
    Application app;
    QList<int> codes;
    app.setExitHandler([&](int code) { codes << code; });
    app.exit(3);
    app.exit();
    EXPECT_EQ(codes, (QList<int>{3, 0}));
}
