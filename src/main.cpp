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
#include <QDir>
#include <QRegularExpression>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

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
    QSize size(1080, 1920);
    if (!headless) {
        if (auto *screen = QGuiApplication::primaryScreen()) {
            const QSize available = screen->availableGeometry().size() * screen->devicePixelRatio() * 0.9;
            size = size.scaled(landscape ? available.transposed() : available, Qt::KeepAspectRatio);
        }
    }
    return landscape ? size.transposed() : size;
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

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Brentola shell on the desktop."));
    parser.addHelpOption();
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("The application package folder (default: ./package)."), QStringLiteral("dir"), QStringLiteral("package"));
    const QCommandLineOption storageDir(QStringLiteral("storage-dir"), QStringLiteral("The private storage folder (default: per user, under the XDG data home)."), QStringLiteral("dir"));
    const QCommandLineOption cacheDir(QStringLiteral("cache-dir"), QStringLiteral("The cache folder (default: per user, under the XDG cache home)."), QStringLiteral("dir"));
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("The service base address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption ocrUrl(QStringLiteral("ocr-url"), QStringLiteral("The text-recognition base address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption analyticsUrl(QStringLiteral("analytics-url"), QStringLiteral("The analytics collection address (overrides settings.ini)."), QStringLiteral("url"));
    const QCommandLineOption screen(QStringLiteral("screen"), QStringLiteral("The screen size in device pixels (default: a phone shape)."), QStringLiteral("WxH"));
    const QCommandLineOption headlessOption(QStringLiteral("headless"), QStringLiteral("Run without a window."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Write a picture of the first frame to the file."), QStringLiteral("file"));
    const QCommandLineOption screenshotDelay(QStringLiteral("screenshot-delay"), QStringLiteral("Milliseconds to wait after the first frame before the picture."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption exitAfterScreenshot(QStringLiteral("exit-after-screenshot"), QStringLiteral("End once the picture is written."));
    const QCommandLineOption debugger(QStringLiteral("debugger"), QStringLiteral("Run as on the development runtime."));
    const QCommandLineOption offline(QStringLiteral("offline"), QStringLiteral("Report the network as unreachable."));
    const QCommandLineOption pushSim(QStringLiteral("push-sim"), QStringLiteral("Simulate push notifications: the user accepts and a token arrives."));
    const QCommandLineOption pushSimFile(QStringLiteral("push-sim-file"), QStringLiteral("Simulate push notifications as the JSON file describes (authorisation, token, notifications)."), QStringLiteral("file"));
    const QCommandLineOption cameraImage(QStringLiteral("camera-image"), QStringLiteral("A picture, or a folder of pictures played in a loop, that stands in for the camera."), QStringLiteral("file"));
    for (const auto *o : {&appDir, &storageDir, &cacheDir, &baseUrl, &ocrUrl, &analyticsUrl, &screen, &headlessOption, &screenshot,
                          &screenshotDelay, &exitAfterScreenshot, &debugger, &offline, &pushSim, &pushSimFile, &cameraImage})
        parser.addOption(*o);
    const QCommandLineOption launch(QStringLiteral("launch"), QStringLiteral("A launch parameter of the program (repeatable)."), QStringLiteral("NAME=VALUE"));
    parser.addOption(launch);
    parser.process(app);

    platform::Platform::Options options;
    options.applicationDirectory = parser.value(appDir);
    options.storageDirectory = parser.value(storageDir);
    options.cacheDirectory = parser.value(cacheDir);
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
    }
    bool delayOk = false;
    const int delayMs = parser.value(screenshotDelay).toInt(&delayOk);
    if (!delayOk || delayMs < 0)
        fail(QStringLiteral("--screenshot-delay wants a number of milliseconds"));

    if (!QDir(options.applicationDirectory).exists())
        fail(QStringLiteral("no application folder at %1").arg(options.applicationDirectory));

    platform::Platform platform(options);
    platform::CameraFactory::configure({parser.value(cameraImage)});
    platform::PushService::Options push;
    push.simulator = parser.isSet(pushSim) || parser.isSet(pushSimFile);
    push.simulatorFile = parser.value(pushSimFile);
    platform::PushService::install(platform::PushService::create(push));
    if (screenSize.isEmpty())
        screenSize = defaultScreen(headless, platform.descriptor().aspectRatio() == QLatin1String("landscape"));
    platform.device().setScreenResolution(screenSize);

    platform::Stage stage(screenSize);
    std::unique_ptr<platform::Host> host;
    if (headless) {
        host = std::make_unique<platform::HeadlessHost>(&stage);
    } else {
        auto window = std::make_unique<platform::WindowHost>(&stage);
        window->setWindowTitle(QStringLiteral("Brentola"));
        window->show();
        host = std::move(window);
    }
    if (parser.isSet(screenshot))
        host->writeScreenshot(parser.value(screenshot), delayMs, parser.isSet(exitAfterScreenshot));

    new BrentolaTessavo(&stage);
    platform.application().start(QCoreApplication::arguments());
    const int code = app.exec();
    host.reset();
    return code;
}
