// The desktop entry: reads the options, builds the platform and the root
// surface with its host (a window, or none when headless), and starts the
// application's main class on it.

#include "BrentolaTessavo.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/camera/CameraFactory.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"
#include "platform/push/PushService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Larger surfaces crash the browser engine.
constexpr int MAX_SCREEN_SIDE = 8192;
// A common phone's density; the web view's zoom range bounds the choice.
constexpr double DEFAULT_PIXEL_RATIO = 2.625;
// The short side of the simulated phone's screen, in device pixels.
constexpr int PHONE_SHORT_SIDE = 1080;
// Both ends are accepted for --pixel-ratio. The lower one is also the floor for the ratio worked
// out for a shrunken default window.
constexpr double MIN_PIXEL_RATIO = 0.25;
constexpr double MAX_PIXEL_RATIO = 5;

// Before the application object exists: is there a display to open a
// window on, and was a headless run asked for?
bool runsHeadless(int argc, char **argv)
{
    // The parser needs the application object, and that object already needs the answer, so the
    // arguments are searched by hand. Only this exact spelling counts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            return true;
    }
    // A platform plugin named in the environment decides before the display does: "offscreen"
    // means headless even on a desktop, while another name, such as "xcb", means a window even
    // when no display variable is set.
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa == "offscreen" || qpa == "minimal")
        return true;
    return qpa.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Ends the process with status 2 and never returns, so the code after a failed check can rely on
// the checked value. std::exit does not unwind main, so its local objects are not destroyed.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "brentola: %s\n", qPrintable(message));
    std::exit(2);
}

// A phone-shaped surface: 1080 by 1920 when headless; in a window, that
// shape at the largest size that fits the screen. A declared landscape
// orientation turns it.
QSize defaultScreen(bool headless, bool landscape)
{
    // On a 1920x1040 screen of ratio 1, nine tenths are 1728x936. The portrait shape becomes
    // 526x936. For landscape the space is transposed to 936x1728, the shape fits as 936x1664, and
    // the result is turned to 1664x936.
    QSize size(PHONE_SHORT_SIDE, 1920);
    if (!headless) {
        // Without a primary screen the full 1080x1920 stays.
        if (auto *screen = QGuiApplication::primaryScreen()) {
            const QSize available = screen->availableGeometry().size() * screen->devicePixelRatio() * 0.9;
            size = size.scaled(landscape ? available.transposed() : available, Qt::KeepAspectRatio);
        }
    }
    return landscape ? size.transposed() : size;
}

// An explicit size of the other shape than the declared orientation is
// turned to it, as the phone turns its surface.
QSize toOrientation(QSize size, const QString &orientation)
{
    // With "portrait", 1920x1080 becomes 1080x1920. A square size, or an orientation that is
    // neither of these two words, leaves the size alone.
    const bool turn = (orientation == QLatin1String("portrait") && size.width() > size.height())
                      || (orientation == QLatin1String("landscape") && size.width() < size.height());
    if (!turn)
        return size;
    const QSize turned = size.transposed();
    platform::Log::line(QStringLiteral("screen: %1x%2 turned to %3x%4 for the declared %5 orientation")
                            .arg(size.width()).arg(size.height()).arg(turned.width()).arg(turned.height()).arg(orientation));
    return turned;
}

} // namespace

// The order of the steps matters: the platform plugin is settled before the application object,
// the options are checked before the platform is built from them, and the device has its size and
// ratio before the application starts.
int main(int argc, char **argv)
{
    const bool headless = runsHeadless(argc, argv);
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value that is already there is kept.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine shares contexts with the window's painting.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brentola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRENTOLA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Brentola shell on the desktop."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The default path comes from applicationDirPath(), which needs the application object to
    // exist.
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("The application package folder (default: the package staged beside the program)."), QStringLiteral("dir"),
                                    QCoreApplication::applicationDirPath() + QStringLiteral("/package"));
    const QCommandLineOption storageDir(QStringLiteral("storage-dir"), QStringLiteral("The private storage folder (default: per user, under the XDG data home)."), QStringLiteral("dir"));
    const QCommandLineOption cacheDir(QStringLiteral("cache-dir"), QStringLiteral("The cache folder (default: per user, under the XDG cache home)."), QStringLiteral("dir"));
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("The service base address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption ocrUrl(QStringLiteral("ocr-url"), QStringLiteral("The text-recognition base address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption analyticsUrl(QStringLiteral("analytics-url"), QStringLiteral("The analytics collection address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption screen(QStringLiteral("screen"), QStringLiteral("The screen size in device pixels, at most %1 on either side (default: a phone shape).").arg(MAX_SCREEN_SIDE), QStringLiteral("WxH"));
    // The default is given to the parser as text, so the check further down reads a given and a
    // default ratio in the same way.
    const QCommandLineOption pixelRatio(QStringLiteral("pixel-ratio"), QStringLiteral("Device pixels per CSS pixel of the web view, from %1 to %2 (default: %3, a phone's).").arg(MIN_PIXEL_RATIO).arg(MAX_PIXEL_RATIO).arg(DEFAULT_PIXEL_RATIO), QStringLiteral("ratio"), QString::number(DEFAULT_PIXEL_RATIO));
    const QCommandLineOption headlessOption(QStringLiteral("headless"), QStringLiteral("Run without a window."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Write a picture of the first frame to the file."), QStringLiteral("file"));
    const QCommandLineOption screenshotDelay(QStringLiteral("screenshot-delay"), QStringLiteral("Milliseconds to wait after the first frame before the picture."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption exitAfterScreenshot(QStringLiteral("exit-after-screenshot"), QStringLiteral("End once the picture is written."));
    const QCommandLineOption debugger(QStringLiteral("debugger"), QStringLiteral("Run as on the development runtime."));
    const QCommandLineOption offline(QStringLiteral("offline"), QStringLiteral("Report the network as unreachable."));
    const QCommandLineOption pushSim(QStringLiteral("push-sim"), QStringLiteral("Simulate push notifications: the user accepts and a token arrives."));
    const QCommandLineOption pushSimFile(QStringLiteral("push-sim-file"), QStringLiteral("Simulate push notifications as the JSON file describes (authorisation, token, notifications)."), QStringLiteral("file"));
    const QCommandLineOption cameraImage(QStringLiteral("camera-image"), QStringLiteral("A picture, or a folder of pictures played in a loop, that stands in for the camera."), QStringLiteral("file"));
    for (const auto *o : {&appDir, &storageDir, &cacheDir, &baseUrl, &ocrUrl, &analyticsUrl, &screen, &pixelRatio, &headlessOption, &screenshot,
                          &screenshotDelay, &exitAfterScreenshot, &debugger, &offline, &pushSim, &pushSimFile, &cameraImage})
        parser.addOption(*o);
    const QCommandLineOption launch(QStringLiteral("launch"), QStringLiteral("A launch parameter of the program (repeatable)."), QStringLiteral("NAME=VALUE"));
    parser.addOption(launch);
    // Ends the program itself for --help, --version and options it does not know, so every option
    // must be added before this call.
    parser.process(app);

    platform::Platform::Options options;
    options.applicationDirectory = parser.value(appDir);
    options.storageDirectory = parser.value(storageDir);
    options.cacheDirectory = parser.value(cacheDir);
    // Only an option that was given goes into the settings. Inserting an absent one would put an
    // empty address over the one from settings.ini.
    if (parser.isSet(baseUrl))
        options.settings.insert(platform::Settings::BASE_URL, parser.value(baseUrl));
    if (parser.isSet(ocrUrl))
        options.settings.insert(platform::Settings::OCR_URL, parser.value(ocrUrl));
    if (parser.isSet(analyticsUrl))
        options.settings.insert(platform::Settings::ANALYTICS_URL, parser.value(analyticsUrl));
    // values() returns every --launch in the order given, where value() would return only the
    // last. An empty result means the parameters could not be parsed, and the run ends before it
    // is dereferenced.
    const auto launchParameters = platform::LaunchInfo::parseParameters(parser.values(launch));
    if (!launchParameters)
        fail(QStringLiteral("--launch wants NAME=VALUE"));
    options.launchParameters = *launchParameters;
    options.debugger = parser.isSet(debugger);
    options.offline = parser.isSet(offline);

    // An empty size stands for "no --screen given" until the orientation is known.
    QSize screenSize;
    if (parser.isSet(screen)) {
        // Five digits at most keep toInt() within range. "1080x1920" passes; "0x1920" matches but
        // makes an empty size and is refused; "99999x100" gets past this step and fails the limit
        // on the sides.
        const auto m = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(screen));
        screenSize = m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
        if (screenSize.isEmpty())
            fail(QStringLiteral("--screen wants WIDTHxHEIGHT, e.g. 1080x1920"));
        if (screenSize.width() > MAX_SCREEN_SIDE || screenSize.height() > MAX_SCREEN_SIDE)
            fail(QStringLiteral("--screen %1 is too large: at most %2 pixels on either side").arg(parser.value(screen)).arg(MAX_SCREEN_SIDE));
    }
    bool ratioOk = false;
    const double ratio = parser.value(pixelRatio).toDouble(&ratioOk);
    if (!ratioOk || !(ratio >= MIN_PIXEL_RATIO && ratio <= MAX_PIXEL_RATIO))
        fail(QStringLiteral("--pixel-ratio wants a number from %1 to %2").arg(MIN_PIXEL_RATIO).arg(MAX_PIXEL_RATIO));
    bool delayOk = false;
    const int delayMs = parser.value(screenshotDelay).toInt(&delayOk);
    if (!delayOk || delayMs < 0)
        fail(QStringLiteral("--screenshot-delay wants a number of milliseconds"));
    if (parser.isSet(exitAfterScreenshot) && !parser.isSet(screenshot))
        fail(QStringLiteral("--exit-after-screenshot needs --screenshot FILE"));

    platform::Platform platform(options);
    // Checked before anything else uses the platform, so a failed start ends with its reason and
    // status 2.
    if (const QString problem = platform.startProblem(); !problem.isEmpty())
        fail(problem);
    platform::Log::line(QStringLiteral("package: ") + platform.folders().applicationDirectory());
    platform::CameraFactory::configure({parser.value(cameraImage)});
    platform::PushService::Options push;
    // A simulator file turns the simulation on by itself, without --push-sim.
    push.simulator = parser.isSet(pushSim) || parser.isSet(pushSimFile);
    push.simulatorFile = parser.value(pushSimFile);
    platform::PushService::install(platform::PushService::create(push));
    const QString orientation = platform.descriptor().aspectRatio();
    // The default size is already built in the declared orientation. Only a size the user gave may
    // have to be turned.
    if (screenSize.isEmpty())
        screenSize = defaultScreen(headless, orientation == QLatin1String("landscape"));
    else
        screenSize = toOrientation(screenSize, orientation);
    platform.device().setScreenResolution(screenSize);
    // The default window is the phone's screen shown smaller: its ratio
    // shrinks with it, so the page keeps the phone's width in CSS pixels.
    const double shownRatio = parser.isSet(pixelRatio) || parser.isSet(screen) || headless
                                  ? ratio
                                  : std::max(MIN_PIXEL_RATIO, ratio * std::min(screenSize.width(), screenSize.height()) / PHONE_SHORT_SIDE);
    // For the 526x936 window the ratio is 2.625 * 526 / 1080, about 1.278. The page is then 526 /
    // 1.278, about 411 CSS pixels wide, the same as 1080 / 2.625 on the full screen. An explicit
    // ratio or size, or a headless run, uses the ratio unscaled.
    platform.device().setPixelRatio(shownRatio);

    platform::Stage stage(screenSize);
    // Declared after the stage it points to, so it is also destroyed first when main returns
    // early.
    std::unique_ptr<platform::Host> host;
    if (headless) {
        host = std::make_unique<platform::HeadlessHost>(&stage);
    } else {
        // Held by its own type until the title is set and the window shown, then handed over as a
        // plain host.
        auto window = std::make_unique<platform::WindowHost>(&stage);
        window->setWindowTitle(QStringLiteral("Brentola"));
        window->show();
        host = std::move(window);
    }
    // Asked for before the event loop runs, so the request is in place when the first frame comes.
    if (parser.isSet(screenshot))
        host->writeScreenshot(parser.value(screenshot), delayMs, parser.isSet(exitAfterScreenshot));

    // No pointer is kept here. The object is made on the stage before start(), so it exists when
    // the application is started.
    new BrentolaTessavo(&stage);
    // The list begins with the program's name and holds the shell's own options as well. The
    // --launch values travel separately, in the platform's options.
    platform.application().start(QCoreApplication::arguments());
    const int code = app.exec();
    // The host goes while the stage, the platform and the application object are still alive;
    // those follow in reverse order of their declaration.
    host.reset();
    return code;
}
