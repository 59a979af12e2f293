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
#include "platform/webview/WebViewFactory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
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
constexpr double MIN_PIXEL_RATIO = 0.25;
constexpr double MAX_PIXEL_RATIO = 5;
constexpr quint16 DEFAULT_INSPECTOR_PORT = 9222;
const QString DEVTOOLS = QStringLiteral("--devtools");

// Before the application object exists: is there a display to open a
// window on, and was a headless run asked for?
bool runsHeadless(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            return true;
    }
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa == "offscreen" || qpa == "minimal")
        return true;
    return qpa.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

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
    QSize size(PHONE_SHORT_SIDE, 1920);
    if (!headless) {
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
    const bool turn = (orientation == QLatin1String("portrait") && size.width() > size.height())
                      || (orientation == QLatin1String("landscape") && size.width() < size.height());
    if (!turn)
        return size;
    const QSize turned = size.transposed();
    platform::Log::line(QStringLiteral("screen: %1x%2 turned to %3x%4 for the declared %5 orientation")
                            .arg(size.width()).arg(size.height()).arg(turned.width()).arg(turned.height()).arg(orientation));
    return turned;
}

// "--devtools" takes an optional port, which the option parser cannot
// express: a number right after it (or "--devtools=N") is taken out of the
// arguments and returned; 0 without the option.
quint16 takeInspectorPort(QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == DEVTOOLS) {
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                value = arguments.takeAt(i + 1);
        } else if (arguments[i].startsWith(DEVTOOLS + QLatin1Char('='))) {
            value = arguments[i].mid(DEVTOOLS.size() + 1);
            arguments[i] = DEVTOOLS;
        } else {
            continue;
        }
        if (value.isNull())
            return DEFAULT_INSPECTOR_PORT;
        bool ok = false;
        const uint port = value.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            fail(QStringLiteral("--devtools wants a port from 1 to 65535"));
        return quint16(port);
    }
    return 0;
}

// The package beside the program (a build), else where an installation
// under a prefix keeps it: <prefix>/bin/brentola with
// <prefix>/share/brentola/package.
QString defaultPackage()
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.filePath(QStringLiteral("package"));
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../share/brentola/package")));
    return !QFileInfo(beside).isDir() && QFileInfo(installed).isDir() ? installed : beside;
}

} // namespace

int main(int argc, char **argv)
{
    const bool headless = runsHeadless(argc, argv);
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
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("The application package folder (default: the package beside the program, else <prefix>/share/brentola/package)."), QStringLiteral("dir"),
                                    defaultPackage());
    const QCommandLineOption storageDir(QStringLiteral("storage-dir"), QStringLiteral("The private storage folder (default: per user, under the XDG data home)."), QStringLiteral("dir"));
    const QCommandLineOption cacheDir(QStringLiteral("cache-dir"), QStringLiteral("The cache folder (default: per user, under the XDG cache home)."), QStringLiteral("dir"));
    const QCommandLineOption contentDir(QStringLiteral("content-dir"), QStringLiteral("Show the web content of this working folder as it is (no seeding, no archive update) and load the page again when a file changes."), QStringLiteral("dir"));
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("The service base address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption ocrUrl(QStringLiteral("ocr-url"), QStringLiteral("The text-recognition base address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption analyticsUrl(QStringLiteral("analytics-url"), QStringLiteral("The analytics collection address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption screen(QStringLiteral("screen"), QStringLiteral("The screen size in device pixels, at most %1 on either side (default: a phone shape).").arg(MAX_SCREEN_SIDE), QStringLiteral("WxH"));
    const QCommandLineOption pixelRatio(QStringLiteral("pixel-ratio"), QStringLiteral("Device pixels per CSS pixel of the web view, from %1 to %2 (default: %3, a phone's).").arg(MIN_PIXEL_RATIO).arg(MAX_PIXEL_RATIO).arg(DEFAULT_PIXEL_RATIO), QStringLiteral("ratio"), QString::number(DEFAULT_PIXEL_RATIO));
    const QCommandLineOption headlessOption(QStringLiteral("headless"), QStringLiteral("Run without a window."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Write a picture of the first frame to the file."), QStringLiteral("file"));
    const QCommandLineOption screenshotDelay(QStringLiteral("screenshot-delay"), QStringLiteral("Milliseconds to wait after the first frame before the picture."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption exitAfterScreenshot(QStringLiteral("exit-after-screenshot"), QStringLiteral("End once the picture is written."));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Also show the browser engine's own start-up report."));
    const QCommandLineOption devtools(DEVTOOLS.mid(2), QStringLiteral("Open the browser engine's inspector on loopback at [port] (default %1); F12 or Ctrl+Shift+I opens it in a window.").arg(DEFAULT_INSPECTOR_PORT));
    const QCommandLineOption logFile(QStringLiteral("log-file"), QStringLiteral("Also append every log line to the file, after its time stamp."), QStringLiteral("file"));
    const QCommandLineOption debugger(QStringLiteral("debugger"), QStringLiteral("Run as on the development runtime."));
    const QCommandLineOption offline(QStringLiteral("offline"), QStringLiteral("Report the network as unreachable."));
    const QCommandLineOption pushSim(QStringLiteral("push-sim"), QStringLiteral("Simulate push notifications: the user accepts and a token arrives."));
    const QCommandLineOption pushSimFile(QStringLiteral("push-sim-file"), QStringLiteral("Simulate push notifications as the JSON file describes (authorisation, token, notifications)."), QStringLiteral("file"));
    const QCommandLineOption cameraImage(QStringLiteral("camera-image"), QStringLiteral("A picture, or a folder of pictures played in a loop, that stands in for the camera."), QStringLiteral("file"));
    for (const auto *o : {&appDir, &storageDir, &cacheDir, &contentDir, &baseUrl, &ocrUrl, &analyticsUrl, &screen, &pixelRatio, &headlessOption, &screenshot,
                          &screenshotDelay, &exitAfterScreenshot, &verbose, &devtools, &logFile, &debugger, &offline, &pushSim, &pushSimFile, &cameraImage})
        parser.addOption(*o);
    const QCommandLineOption launch(QStringLiteral("launch"), QStringLiteral("A launch parameter of the program (repeatable)."), QStringLiteral("NAME=VALUE"));
    parser.addOption(launch);
    QStringList arguments = QCoreApplication::arguments();
    const quint16 inspectorPort = takeInspectorPort(arguments);
    parser.process(arguments);

    if (parser.isSet(logFile)) {
        if (const QString problem = platform::Log::setFile(parser.value(logFile)); !problem.isEmpty())
            fail(problem);
    }
    // The engine reports its graphics set-up in a block of lines at start;
    // that is noise unless asked for.
    if (!parser.isSet(verbose))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));

    platform::Platform::Options options;
    options.applicationDirectory = parser.value(appDir);
    options.storageDirectory = parser.value(storageDir);
    options.cacheDirectory = parser.value(cacheDir);
    options.contentDirectory = parser.value(contentDir);
    if (parser.isSet(baseUrl))
        options.settings.insert(platform::Settings::BASE_URL, parser.value(baseUrl));
    if (parser.isSet(ocrUrl))
        options.settings.insert(platform::Settings::OCR_URL, parser.value(ocrUrl));
    if (parser.isSet(analyticsUrl))
        options.settings.insert(platform::Settings::ANALYTICS_URL, parser.value(analyticsUrl));
    const auto launchParameters = platform::LaunchInfo::parseParameters(parser.values(launch));
    if (!launchParameters)
        fail(QStringLiteral("--launch wants NAME=VALUE"));
    options.launchParameters = *launchParameters;
    options.debugger = parser.isSet(debugger);
    options.offline = parser.isSet(offline);

    QSize screenSize;
    if (parser.isSet(screen)) {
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
    if (const QString problem = platform.startProblem(); !problem.isEmpty())
        fail(problem);
    platform::Log::line(QStringLiteral("package: ") + platform.folders().applicationDirectory());
    if (!platform.contentDirectory().isEmpty())
        platform::Log::line(QStringLiteral("content folder: ") + platform.contentDirectory());
    if (inspectorPort != 0)
        platform::WebViewFactory::enableInspector(inspectorPort);
    platform::CameraFactory::configure({parser.value(cameraImage)});
    platform::PushService::Options push;
    push.simulator = parser.isSet(pushSim) || parser.isSet(pushSimFile);
    push.simulatorFile = parser.value(pushSimFile);
    platform::PushService::install(platform::PushService::create(push));
    const QString orientation = platform.descriptor().aspectRatio();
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
    platform.device().setPixelRatio(shownRatio);

    platform::Stage stage(screenSize);
    std::unique_ptr<platform::Host> host;
    if (headless) {
        host = std::make_unique<platform::HeadlessHost>(&stage);
    } else {
        auto window = std::make_unique<platform::WindowHost>(&stage);
        const QString name = platform.descriptor().name();
        window->setWindowTitle(name.isEmpty() ? QStringLiteral("Brentola") : name);
        window->setWindowIcon(QIcon(platform.folders().applicationDirectory() + QStringLiteral("/assets/Icon.png")));
        window->show();
        host = std::move(window);
    }
    if (parser.isSet(screenshot))
        host->writeScreenshot(parser.value(screenshot), delayMs, parser.isSet(exitAfterScreenshot));

    new BrentolaTessavo(&stage);
    platform::WebViewFactory::startEngine(); // inside the shell's first wait
    platform.application().start(QCoreApplication::arguments());
    const int code = app.exec();
    host.reset();
    return code;
}
