#include "platform/Log.h"

#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for the whole test process; tests run the real event
// loop through the helpers in LoopHelpers.h.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BRENTOLA_TEST_LOG"))
        platform::Log::setEchoToStderr(false);
    const int result = RUN_ALL_TESTS();
    // Objects a test let go of with deleteLater() go now, before the
    // application, as a running program's would on its next loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
