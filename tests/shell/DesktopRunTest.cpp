// The desktop program end to end: options, platform, headless host and the
// main class's start-up, as `./dev run` starts it.

#include <QFileInfo>
#include <QImage>
#include <QProcess>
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
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(PROGRAM, arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAll()).split(QLatin1Char('\n'))};
}
} // namespace

TEST(DesktopRunTest, HeadlessRunLogsTheFactsAndWritesTheFirstFrame)
{
    if (!QFileInfo::exists(PROGRAM))
        GTEST_SKIP() << "the program is not built";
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
    if (!QFileInfo::exists(PROGRAM))
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir dir;
    for (const QStringList &bad : {QStringList{QStringLiteral("--screen"), QStringLiteral("1080")},
                                   QStringList{QStringLiteral("--screen"), QStringLiteral("0x10")},
                                   QStringList{QStringLiteral("--app-dir"), dir.filePath(QStringLiteral("none"))}}) {
        const Result r = runProgram(QStringList{QStringLiteral("--headless")} + bad);
        EXPECT_EQ(r.code, 2) << bad.join(QLatin1Char(' ')).toStdString();
    }
}
