// Starts a bridge with the default service on the local server, headless,
// and prints the base address its page would get; runs until killed. Its log
// goes to standard error, a line a call, as the shell echoes it.
// bridge_roundtrip.sh drives it.

#include "wv/WvAbstractBridge.h"
#include "wv/WvNative.h"
#include "wv/WvServiceDefault.h"
#include "wv/webserver/WebServer.h"

#include "platform/Log.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    platform::Log::setEchoToStderr(true);

    WvNative host;
    auto *bridge = static_cast<WvAbstractBridge *>(host.bridge());
    bridge->setDefaultService(std::make_shared<WvServiceDefault>());

    const QString base = QStringLiteral("http://127.0.0.1:%1/%2/").arg(WebServer::that().port()).arg(bridge->name());
    std::printf("%s\n", base.toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
