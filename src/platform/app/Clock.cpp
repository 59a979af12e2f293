/*
 * Milliseconds come from one function-local timer, which the first call starts near 0.
 */
#include "platform/app/Clock.h"

#include <QElapsedTimer>

namespace platform {

qint64 Clock::msecs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace platform
