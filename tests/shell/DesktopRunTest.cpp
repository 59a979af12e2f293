// The desktop program end to end: options, platform, headless host and the
// main class's start-up, as `./dev run` starts it.

#include "support/ProcessRun.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString PROGRAM = QStringLiteral(BRENTOLA_BINARY_DIR "/brentola");

struct Result {
    int code;
    QStringList lines;
};

Result runProgram(const QStringList &arguments)
{
    const testsupport::ProcessRun run = testsupport::runProgram(PROGRAM, arguments, {}, 30000, true);
    EXPECT_NE(run.exitCode, -1) << "the program did not end in time";
    return {run.exitCode, QString::fromUtf8(run.out).split(QLatin1Char('\n'))};
}
} // namespace

TEST(DesktopRunTest, HeadlessRunLogsTheFactsAndWritesTheFirstFrame)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("frame.png"));
    const QStringList common{QStringLiteral("--app-dir"), QStringLiteral(BRENTOLA_SOURCE_DIR "/package"),
                             QStringLiteral("--storage-dir"), dir.filePath(QStringLiteral("storage")),
                             QStringLiteral("--cache-dir"), dir.filePath(QStringLiteral("cache")),
                             QStringLiteral("--headless"), QStringLiteral("--offline"),
                             QStringLiteral("--screen"), QStringLiteral("1440x2560"),
                             QStringLiteral("--screenshot"), shot, QStringLiteral("--exit-after-screenshot")};
    const Result first = runProgram(common);
    ASSERT_EQ(first.code, 0) << first.lines.join(QLatin1Char('\n')).toStdString();
    const QStringList facts = first.lines.filter(QRegularExpression(QStringLiteral("^>>> ")));
    ASSERT_EQ(facts.size(), 13);
    EXPECT_EQ(facts[7], QStringLiteral(">>> hasNetwork:      false"));
    EXPECT_EQ(facts[9], QStringLiteral(">>> deviceSize:      (w:1440,h:2560)"));
    EXPECT_TRUE(first.lines.contains(QStringLiteral("onInvokeApp")));
    EXPECT_TRUE(first.lines.contains(QStringLiteral("onActivateApp")));
    EXPECT_EQ(QImage(shot).size(), QSize(1440, 2560));

    const Result second = runProgram(common);
    EXPECT_EQ(second.lines.filter(QStringLiteral(">>> deviceUid:")), facts.filter(QStringLiteral(">>> deviceUid:")));
}

TEST(DesktopRunTest, BadOptionsAreRefused)
{
    QTemporaryDir dir;
    for (const QStringList &bad : {QStringList{QStringLiteral("--screen"), QStringLiteral("1080")},
                                   QStringList{QStringLiteral("--screen"), QStringLiteral("0x10")},
                                   QStringList{QStringLiteral("--app-dir"), dir.filePath(QStringLiteral("none"))}}) {
        const Result r = runProgram(QStringList{QStringLiteral("--headless")} + bad);
        EXPECT_EQ(r.code, 2) << bad.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(DesktopRunTest, StartupScreenShowsTheDimmedBackgroundScaledAndCentredWithTheSpinner)
{
    const QString package = QStringLiteral(BRENTOLA_BINARY_DIR "/package");
    const QImage background(package + QStringLiteral("/assets/BgPortrait.png"));
    ASSERT_EQ(background.size(), QSize(1440, 1920));
    struct Case {
        QSize screen;
        double scale, x;
    };
    for (const Case &c : {Case{QSize(1080, 1920), 1, -180}, Case{QSize(1536, 2048), 2048.0 / 1920, 0}}) {
        SCOPED_TRACE(c.screen.width());
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("startup.png"));
        // The picture is taken before the data manager starts (300 ms in).
        const Result run = runProgram({QStringLiteral("--app-dir"), package, QStringLiteral("--storage-dir"),
                                       dir.filePath(QStringLiteral("s")), QStringLiteral("--cache-dir"),
                                       dir.filePath(QStringLiteral("c")), QStringLiteral("--headless"),
                                       QStringLiteral("--offline"), QStringLiteral("--screen"),
                                       QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height()),
                                       QStringLiteral("--screenshot"), shot, QStringLiteral("--screenshot-delay"),
                                       QStringLiteral("100"), QStringLiteral("--exit-after-screenshot")});
        ASSERT_EQ(run.code, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
        const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), c.screen);
        // Wherever the canvas shows, it is the background at half brightness
        // at its scaled and centred place.
        for (const QPoint p : {QPoint(30, 30), QPoint(c.screen.width() - 30, c.screen.height() - 30),
                               QPoint(c.screen.width() / 2, 120), QPoint(60, c.screen.height() / 2)}) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString());
            const QColor seen = image.pixelColor(p);
            const QColor design = background.pixelColor(QPoint(int((p.x() - c.x) / c.scale), int(p.y() / c.scale)));
            EXPECT_NEAR(seen.red(), design.red() / 2, 12);
            EXPECT_NEAR(seen.green(), design.green() / 2, 12);
            EXPECT_NEAR(seen.blue(), design.blue() / 2, 12);
        }
        // The spinner's white card sits in the middle of the screen.
        const QColor middle = image.pixelColor(c.screen.width() / 2, c.screen.height() / 2 + 80 * c.scale);
        EXPECT_GT(middle.lightness(), 230);
    }
}
