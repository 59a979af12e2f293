// The desktop program end to end: options, platform, headless host and the
// main class's start-up, as `./dev run` starts it.

#include "support/ProcessRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The tests run the built program as a separate process and judge it from outside, by its exit
// code, its output lines, the files it leaves and the picture it writes. Runs that take a picture
// are told to exit after it, so each ends by itself with a code to check.
const QString PROGRAM = QStringLiteral(BRENTOLA_BINARY_DIR "/brentola");

// The output is cut at each newline, so text that ends with one leaves an empty last entry. Checks
// on the whole output have to drop empty entries first.
struct Result {
    int code;
    QStringList lines;
};

// An exit code of -1 counts as a run that did not end within the 30 seconds. The check is an
// EXPECT because ASSERT cannot be used in a function that returns a value, so the caller still
// gets the result and stops on its own check of the code.
Result runProgram(const QStringList &arguments)
{
    const testsupport::ProcessRun run = testsupport::runProgram(PROGRAM, arguments, {}, 30000, true);
    EXPECT_NE(run.exitCode, -1) << "the program did not end in time";
    return {run.exitCode, QString::fromUtf8(run.out).split(QLatin1Char('\n'))};
}
} // namespace

TEST(DesktopRunTest, HeadlessRunLogsTheFactsAndWritesTheFirstFrame)
{
    // Both runs of this test share this folder, which is what lets the second find what the first
    // stored.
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
    // The caret keeps only lines that begin with the mark, not lines that merely hold it. The
    // count is asserted because the checks below pick facts by their position.
    const QStringList facts = first.lines.filter(QRegularExpression(QStringLiteral("^>>> ")));
    ASSERT_EQ(facts.size(), 13);
    // The index fixes the order of the facts as well as their text: this is the eighth line, and
    // deviceSize the tenth. The padding after the label is part of the comparison.
    EXPECT_EQ(facts[7], QStringLiteral(">>> hasNetwork:      false"));
    EXPECT_EQ(facts[9], QStringLiteral(">>> deviceSize:      (w:1440,h:2560)"));
    EXPECT_TRUE(first.lines.contains(QStringLiteral("onInvokeApp")));
    EXPECT_TRUE(first.lines.contains(QStringLiteral("onActivateApp")));
    EXPECT_EQ(QImage(shot).size(), QSize(1440, 2560));

    // The same arguments name the same storage and cache folders, so the device's identifier must
    // come back unchanged instead of being made anew.
    const Result second = runProgram(common);
    EXPECT_EQ(second.lines.filter(QStringLiteral(">>> deviceUid:")), facts.filter(QStringLiteral(">>> deviceUid:")));
}

TEST(DesktopRunTest, DevicePresetsAreListedAndGiveTheScreenAndRatioThatOptionsOverride)
{
    // Listing needs none of the folder or headless options, and counts as a success.
    const Result list = runProgram({QStringLiteral("--device"), QStringLiteral("list")});
    EXPECT_EQ(list.code, 0);
    // The pattern wants name, size, ratio, CSS width and description on one line. The lower bound
    // of five lets presets be added without a change here.
    EXPECT_GE(list.lines.filter(QRegularExpression(QStringLiteral("^\\S+ +\\d+x\\d+ at [\\d.]+ \\(\\d+ CSS pixels wide\\): .+$"))).size(), 5)
        << list.lines.join(QLatin1Char('\n')).toStdString();
    // The CSS width is the pixel width divided by the ratio: 1440 / 3.75 = 384.
    EXPECT_TRUE(list.lines.contains(QStringLiteral("galaxy-s24-ultra   1440x3120 at 3.75 (384 CSS pixels wide): Samsung Galaxy S24 Ultra")));

    QTemporaryDir dir;
    const QStringList common{QStringLiteral("--app-dir"), QStringLiteral(BRENTOLA_SOURCE_DIR "/package"),
                             QStringLiteral("--storage-dir"), dir.filePath(QStringLiteral("storage")),
                             QStringLiteral("--cache-dir"), dir.filePath(QStringLiteral("cache")),
                             QStringLiteral("--headless"), QStringLiteral("--offline"),
                             QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("frame.png")),
                             QStringLiteral("--exit-after-screenshot")};
    // The first run shows that a preset's name is matched without regard to case. The other two
    // override one value each and expect the other to stay the preset's: with --screen 800x1200
    // the ratio remains 2, and with --pixel-ratio 1.5 the size remains 750x1334.
    const struct {
        QStringList options;
        QString device;
        QString size;
    } runs[] = {
        {{"--device", "Galaxy-S24-Ultra"}, "device: Samsung Galaxy S24 Ultra, screen 1440x3120 at pixel ratio 3.75", "(w:1440,h:3120)"},
        {{"--device", "iphone-se", "--screen", "800x1200"}, "device: Apple iPhone SE, screen 800x1200 at pixel ratio 2", "(w:800,h:1200)"},
        {{"--device", "iphone-se", "--pixel-ratio", "1.5"}, "device: Apple iPhone SE, screen 750x1334 at pixel ratio 1.5", "(w:750,h:1334)"},
    };
    for (const auto &run : runs) {
        const Result r = runProgram(common + run.options);
        ASSERT_EQ(r.code, 0) << r.lines.join(QLatin1Char('\n')).toStdString();
        // On a string list, contains() compares whole lines, so the device line must match from
        // its first to its last character.
        EXPECT_TRUE(r.lines.contains(run.device)) << r.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(r.lines.contains(QStringLiteral(">>> deviceSize:      ") + run.size));
    }
}

TEST(DesktopRunTest, UnusableOptionsAndFoldersEndTheProgramWithOneClearLine)
{
    QTemporaryDir dir;
    // An existing path of the wrong kind: it is given as the storage folder, as the parent of the
    // cache folder and as a camera picture.
    const QString aFile = dir.filePath(QStringLiteral("a-file"));
    ASSERT_TRUE(testsupport::writeFile(aFile, "not a folder"));
    // This folder exists but is empty, so the program gets past the folder check and stops at the
    // missing descriptor.
    const QString noPackage = dir.filePath(QStringLiteral("no-package"));
    ASSERT_TRUE(QDir().mkpath(noPackage));
    // A complete set of options, to which each case adds its own at the end. Where a case repeats
    // one, such as --app-dir, the message is expected to name the later value, so the order of the
    // two lists matters.
    const QStringList usable{QStringLiteral("--headless"), QStringLiteral("--offline"),
                             QStringLiteral("--app-dir"), QStringLiteral(BRENTOLA_BINARY_DIR "/package"),
                             QStringLiteral("--storage-dir"), dir.filePath(QStringLiteral("storage")),
                             QStringLiteral("--cache-dir"), dir.filePath(QStringLiteral("cache"))};
    // Each text is looked for inside the message, so an entry may give only its beginning. The
    // size cases pin the limit for each side: 1080x8193 is refused although only its height is
    // above 8192.
    const struct {
        QStringList options;
        QString says;
    } cases[] = {
        {{"--screen", "1080"}, "--screen wants WIDTHxHEIGHT"},
        {{"--screen", "0x10"}, "--screen wants WIDTHxHEIGHT"},
        {{"--screen", "99999x99999"}, "--screen 99999x99999 is too large: at most 8192"},
        {{"--screen", "1080x8193"}, "--screen 1080x8193 is too large"},
        {{"--pixel-ratio", "0"}, "--pixel-ratio wants a number"},
        {{"--pixel-ratio", "two"}, "--pixel-ratio wants a number"},
        {{"--exit-after-screenshot"}, "--exit-after-screenshot needs --screenshot"},
        {{"--device", "pager"}, "--device: no preset is named 'pager' (--device list prints them)"},
        {{"--screenshot-delay", "100"}, "--screenshot-delay needs --screenshot FILE"},
        {{"--camera-image", dir.filePath("none.png")}, "--camera-image " + dir.filePath("none.png") + ": no such picture or folder can be read"},
        {{"--camera-image", aFile}, "--camera-image " + aFile + " holds no picture that can be read"},
        {{"--app-dir", dir.filePath("none")}, "the application folder " + dir.filePath("none") + " cannot be used: it is not a folder"},
        {{"--app-dir", noPackage}, "the application folder " + noPackage + " cannot be used: its descriptor application.xml cannot be read"},
        {{"--storage-dir", aFile}, "the storage folder " + aFile + " cannot be used: it is not a folder"},
        {{"--cache-dir", aFile + "/cache"}, "the cache folder " + aFile + "/cache cannot be used: it cannot be created"},
        {{"--base-url", "not a url"}, "base-url 'not a url' is not an http or https address with a host"},
        {{"--base-url", "ftp://127.0.0.1/"}, "base-url 'ftp://127.0.0.1/' is not an http or https address"},
        {{"--base-url", ""}, "base-url '' is not an http or https address"},
        {{"--ocr-url", "http:///rest"}, "ocr-url 'http:///rest' is not an http or https address with a host"},
        {{"--analytics-url", ""}, "analytics-url '' is not an http or https address"},
        {{"--analytics-url", "collect"}, "analytics-url 'collect' is not an http or https address"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const Result r = runProgram(usable + c.options);
        // The exit code 2 marks a refused start.
        EXPECT_EQ(r.code, 2);
        // Exactly one line may carry the program's prefix. This is asserted because first() below
        // needs an entry.
        const QStringList said = r.lines.filter(QRegularExpression(QStringLiteral("^brentola: ")));
        ASSERT_EQ(said.size(), 1) << r.lines.join(QLatin1Char('\n')).toStdString();
        // The pattern "." matches any line with at least one character, which drops the empty
        // ones. What remains must be the refusal itself, so even a library's warning on the way
        // would fail the case.
        EXPECT_EQ(r.lines.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char('\n')), said.first()) << "the refusal is all the program says";
        EXPECT_TRUE(said.first().contains(c.says)) << said.first().toStdString();
        // The facts are logged by a run that starts, so a refusal must come before them.
        EXPECT_TRUE(r.lines.filter(QStringLiteral(">>> ")).isEmpty()) << "the program did not start";
    }
}

TEST(DesktopRunTest, WithoutAppDirTheStagedPackageIsTakenAndTheScreenTurnsToItsOrientation)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("frame.png"));
    // Run from a folder without a package of its own.
    QProcess process;
    // The helper above has no parameter for the working folder, so the process is set up by hand.
    // With no package in that folder and no --app-dir, the program has to find the one staged in
    // the build folder.
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(PROGRAM, {QStringLiteral("--storage-dir"), dir.filePath(QStringLiteral("storage")),
                            QStringLiteral("--cache-dir"), dir.filePath(QStringLiteral("cache")),
                            QStringLiteral("--headless"), QStringLiteral("--offline"), QStringLiteral("--screen"),
                            QStringLiteral("1920x1080"), QStringLiteral("--screenshot"), shot,
                            QStringLiteral("--exit-after-screenshot")});
    // The output is read after the end of the process, when all of it has arrived.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(process.exitCode(), 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("package: ") + QDir(QStringLiteral(BRENTOLA_BINARY_DIR "/package")).absolutePath()))
        << lines.join(QLatin1Char('\n')).toStdString();
    // The screen is given in landscape, so that turning it is visible in the log, in the device
    // size and in the picture.
    EXPECT_TRUE(lines.contains(QStringLiteral("screen: 1920x1080 turned to 1080x1920 for the declared portrait orientation")));
    EXPECT_TRUE(lines.contains(QStringLiteral(">>> deviceSize:      (w:1080,h:1920)")));
    // The canvas is 1440 wide and centred on a screen of 1080, so (1440 - 1080) / 2 = 180 of it is
    // hidden on the left. The height of 1920 fits exactly, which gives y=0.
    const QString bounds = QStringLiteral(">>> visibleBounds:   (x=180, y=0, w=1080, h=1920)");
    EXPECT_TRUE(lines.contains(bounds)) << lines.filter(QStringLiteral("visibleBounds")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QImage(shot).size(), QSize(1080, 1920));
}

TEST(DesktopRunTest, EveryProgramTellsItsVersion)
{
    for (const QString &program : {PROGRAM, QStringLiteral(BRENTOLA_BINARY_DIR "/tools/brentola-tool/brentola-tool"),
                                   QStringLiteral(BRENTOLA_BINARY_DIR "/tools/devservice/brentola-devservice")}) {
        SCOPED_TRACE(program.toStdString());
        const testsupport::ProcessRun run = testsupport::runProgram(program, {QStringLiteral("--version")}, {}, 30000, true);
        EXPECT_EQ(run.exitCode, 0);
        // The space before the version keeps a longer number from matching: "11.2" does not end
        // with " 1.2". The output's newline is trimmed first.
        EXPECT_TRUE(QString::fromUtf8(run.out).trimmed().endsWith(QStringLiteral(" " BRENTOLA_VERSION))) << run.out.toStdString();
    }
}

TEST(DesktopRunTest, StartupScreenShowsTheDimmedBackgroundScaledAndCentredWithTheSpinner)
{
    const QString package = QStringLiteral(BRENTOLA_BINARY_DIR "/package");
    // The reference colours are read from the staged picture itself, so a new drawing of the same
    // size needs no change here. The size is asserted because the scales and offsets below are
    // worked out from it.
    const QImage background(package + QStringLiteral("/assets/BgPortrait.png"));
    ASSERT_EQ(background.size(), QSize(1440, 1920));
    // The scale brings the background's height to the screen's, and x is where its left edge then
    // falls. At 1080x1920 the scale is 1 and x is (1080 - 1440) / 2 = -180. At 1536x2048 the scale
    // is 2048 / 1920, the scaled width is 1440 * 2048 / 1920 = 1536, and x is 0.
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
            // Takes the screen point back to the background by undoing the offset and then the
            // scale. The point (30, 30) reads the background at (210, 30) in the first case and at
            // (28, 28) in the second.
            const QColor design = background.pixelColor(QPoint(int((p.x() - c.x) / c.scale), int(p.y() / c.scale)));
            // Half brightness is half of each channel. The tolerance of 12 leaves room for
            // rounding and for the blending of neighbouring pixels when the picture is scaled.
            EXPECT_NEAR(seen.red(), design.red() / 2, 12);
            EXPECT_NEAR(seen.green(), design.green() / 2, 12);
            EXPECT_NEAR(seen.blue(), design.blue() / 2, 12);
        }
        // The spinner's white card sits in the middle of the screen.
        const QColor middle = image.pixelColor(c.screen.width() / 2, c.screen.height() / 2 + 80 * c.scale);
        // The point lies 80 background pixels below the centre, scaled like the rest: y is 1040 on
        // the first screen and 1109 on the second.
        EXPECT_GT(middle.lightness(), 230);
    }
}
