// The desktop program against the stand-in service, as `./dev run` starts
// the two: the first start downloads the content archive and the page it
// holds starts in the shell, which the analytics hit of its start shows.

#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString PROGRAM = QStringLiteral(BRENTOLA_BINARY_DIR "/brentola");
} // namespace

TEST(DesktopRunEngine, AFirstStartDownloadsTheContentAndStartsThePage)
{
    testsupport::DevServiceProcess service({"--content", BRENTOLA_SOURCE_DIR "/content/www"});
    ASSERT_TRUE(service.start());
    QTemporaryDir dir;
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(PROGRAM, {"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                          "--cache-dir", dir.filePath("cache"), "--headless", "--base-url", service.baseUrl(),
                          "--ocr-url", service.baseUrl(), "--analytics-url", service.baseUrl() + "collect"});
    ASSERT_TRUE(shell.waitForStarted(10000));

    const bool started = testsupport::waitUntil([&] { return !service.requestsTo("collect").isEmpty(); }, 60000);
    shell.kill();
    shell.waitForFinished(10000);
    ASSERT_TRUE(started) << shell.readAll().toStdString();

    EXPECT_EQ(service.requestsTo("xml/config.aspx").size(), 1);
    EXPECT_EQ(service.requestsTo("content/www.zip").size(), 1);
    const QJsonObject hit = service.requestsTo("collect").at(0)["variables"].toObject();
    EXPECT_EQ(hit["ec"], "user");
    EXPECT_EQ(hit["ea"], "index");
    EXPECT_EQ(hit["tid"], "UA-10000000-1");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("storage/storage/www/app.js")));
}
