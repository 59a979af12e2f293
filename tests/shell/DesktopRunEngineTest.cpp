// The desktop program against the stand-in service, as `./dev run` starts
// the two: the first start downloads the content archive and the page it
// holds starts in the shell, which the analytics hit of its start shows.

#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QColor>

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

namespace {

// The pixel at (x, y) of an X window dump (xwd) of 24 or 32 bits per pixel.
QRgb xwdPixel(const QByteArray &dump, int x, int y)
{
    auto field = [&](int i) { return qFromBigEndian<quint32>(dump.constData() + 4 * i); };
    const int bytes = int(field(11)) / 8;
    const qsizetype at = field(0) + qsizetype(field(19)) * 12 + qsizetype(y) * field(12) + qsizetype(x) * bytes;
    const auto *p = reinterpret_cast<const uchar *>(dump.constData() + at);
    return field(7) == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[bytes - 3], p[bytes - 2], p[bytes - 1]);
}

} // namespace

TEST(DesktopRunEngine, AWindowLargerThanTheMonitorIsShownScaledDownToFitIt)
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty()
        || QStandardPaths::findExecutable("xwd").isEmpty())
        GTEST_SKIP() << "needs xvfb-run, xwininfo and xwd (./dev deps installs them)";
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    QDir().mkpath(www);
    QFile page(www + "/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!DOCTYPE html><body style=\"background: rgb(48, 96, 192)\"><script>"
               "requestAnimationFrame(function () { console.log('painted', innerWidth + 'x' + innerHeight); });</script></body>\n");
    page.close();
    // The shell on a 1280x1024 display; once the page is drawn, the window's
    // geometry and a dump of the whole display.
    const QString script = QStringLiteral(
        "unset QT_QPA_PLATFORM; \"$0\" --app-dir \"$1\" --storage-dir \"$2/storage\" --cache-dir \"$2/cache\" --offline --content-dir \"$2/www\" "
        "--screen 1440x3120 --pixel-ratio 3.75 >\"$2/log\" 2>&1 & pid=$!\n"
        "for i in $(seq 600); do grep -q 'painted' \"$2/log\" && break; sleep 0.05; done\n"
        "sleep 0.5\n"
        "xwininfo -name Brentola >\"$2/window\"; xwd -root -silent >\"$2/display.xwd\"; kill -9 $pid\n");
    QProcess run;
    run.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script, PROGRAM, BRENTOLA_BINARY_DIR "/package", dir.path()});
    ASSERT_TRUE(run.waitForFinished(90000));
    QFile logFile(dir.filePath("log"));
    logFile.open(QIODevice::ReadOnly);
    const QString log = QString::fromUtf8(logFile.readAll());
    // The page keeps the phone's CSS size.
    ASSERT_TRUE(log.contains("page log index.html:1:111: painted 384x832")) << log.toStdString();

    QFile windowFile(dir.filePath("window"));
    ASSERT_TRUE(windowFile.open(QIODevice::ReadOnly));
    const QString window = QString::fromUtf8(windowFile.readAll());
    auto number = [&](const char *name) {
        return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(name)).match(window).captured(1).toInt();
    };
    const int x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
    const int w = number("Width"), h = number("Height");
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1280) << window.toStdString();
    EXPECT_LE(y + h, 1024) << window.toStdString();
    EXPECT_NEAR(double(w) / h, 1440.0 / 3120, 0.01);

    // The page is drawn over the whole window, scaled: its colour at the
    // window's centre and near its bottom corner.
    QFile dumpFile(dir.filePath("display.xwd"));
    ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
    const QByteArray dump = dumpFile.readAll();
    ASSERT_GT(dump.size(), 1280 * 1024 * 3);
    EXPECT_EQ(xwdPixel(dump, x + w / 2, y + h / 2), qRgb(48, 96, 192));
    EXPECT_EQ(xwdPixel(dump, x + w - 5, y + h - 5), qRgb(48, 96, 192));
    EXPECT_EQ(xwdPixel(dump, 1270, 1014), qRgb(0, 0, 0));
}
