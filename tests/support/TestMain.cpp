#include "platform/Log.h"
#include "platform/net/NetworkAccess.h"

#include "support/LoopHelpers.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// The HTTP client carries out an abort in its own thread, as a queued call,
// and drops the calls still queued when it goes with the application: a
// transfer a test abandoned at its very end would be left behind there.
// One more request through the client, refused at once on the loopback,
// comes back only after the calls queued before it; then the client's thread
// holds no abandoned transfer.
void windDownAbandonedTransfers(QCoreApplication &app)
{
    if (!app.findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    QNetworkReply *last = platform::NetworkAccess::send(QNetworkRequest(QUrl("http://127.0.0.1:1/")), "GET");
    testsupport::waitUntil([last] { return last->isFinished(); });
    delete last;
}
} // namespace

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
    windDownAbandonedTransfers(app);
    return result;
}
