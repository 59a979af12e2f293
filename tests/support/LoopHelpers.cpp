/*
 * Both helpers run a nested event loop, so timers, sockets and queued calls are served while the
 * caller waits.
 */
#include "support/LoopHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QTimer watchdog;
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            held = true;
            loop.quit();
        }
    });
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    watchdog.setSingleShot(true);
    watchdog.start(timeoutMs);
    loop.exec();
    // The watchdog can end the loop after the condition came true but before the next poll, hence
    // one last check.
    return held || condition();
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace testsupport
