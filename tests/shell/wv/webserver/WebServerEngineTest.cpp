/*
 * Checks the server's cross-origin answers with a real browser engine: a page loaded from a
 * temporary file fetches from the server and writes the outcome into its title. The title is the
 * channel back to the test, which waits for it while the same event loop serves the request.
 */
#include "wv/webserver/WebServer.h"
#include "wv/webserver/WebServerEvent.h"

#include "support/LoopHelpers.h"
#include "support/Ports.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

namespace {

// A page of local content posts JSON to the server the way the app's pages
// do: the engine sends its preflight first and reads the reply only when the
// cross-origin answers are right.
TEST(WebServerEngine, PageFromLocalFilePostsJsonAndReadsTheReply)
{
    const int start = testsupport::freePort();
    WebServer server(start);
    QObject owner;
    QJsonValue received;
    server.addEventListener(QStringLiteral("/B/s"), &owner, [&received](platform::Event &e) {
        auto &event = static_cast<WebServerEvent &>(e);
        received = event.request();
        event.SendResponse(QJsonObject{{"echo", event.request()}, {"action", event.action()}});
    });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file lives in a temporary directory that is removed with its object, so dir has to
    // outlive the load.
    QFile file(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><script>\n"
               "fetch('http://127.0.0.1:" + QByteArray::number(server.port()) + "/B/s/hello', {\n"
               "  method: 'POST', headers: {'Content-Type': 'application/json'},\n"
               "  body: JSON.stringify({n: 7})})\n"
               ".then(r => r.json())\n"
               ".then(j => { document.title = 'OK ' + j.action + ' ' + j.echo.n; })\n"
               ".catch(e => { document.title = 'ERR ' + e; });\n"
               "</script></body></html>");
    // Closing flushes the buffered text, so the engine reads the whole page.
    file.close();

    QWebEnginePage page;
    // By default the engine keeps local pages from reaching http addresses, and the fetch would
    // fail before the server saw it.
    page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page.load(QUrl::fromLocalFile(file.fileName()));

    // Either prefix ends the wait, so a failed fetch shows its error at once and not after thirty
    // seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.title().startsWith(QLatin1String("OK"))
                                               || page.title().startsWith(QLatin1String("ERR")); },
                                       30000))
        << page.title().toStdString();
    // hello is the path piece after bridge and service, and 7 is n read back from the echoed body.
    EXPECT_EQ(page.title().toStdString(), "OK hello 7");
    EXPECT_EQ(received, QJsonValue(QJsonObject{{"n", 7}}));
}

} // namespace
