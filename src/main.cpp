// The desktop entry: reads the options, builds the platform and the root
// surface with its host (a window, or none when headless), and starts the
// application's main class on it.

#include "BrentolaTessavo.h"
#include "Globals.h"

#include "platform/Log.h"
#include "platform/app/Platform.h"
#include "platform/app/StartCheck.h"
#include "platform/camera/CameraFactory.h"
#include "platform/device/DevicePresets.h"
#include "platform/camera/ImageFileCamera.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"
#include "platform/host/XDisplay.h"
#include "platform/push/PushService.h"
#include "platform/webview/WebViewFactory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using platform::Settings;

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
// Where the Debian package puts the application package.
const QString INSTALLED_PACKAGE = QStringLiteral("/usr/share/brentola/package");

// Exit statuses besides 0 and the run's own: a wrong command line or
// setting, and a storage folder that another run holds.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_STORAGE_IN_USE = 3;

// Before the application object exists: is there a display to open a
// window on, and was a headless run asked for?
bool runsHeadless(bool asked)
{
    if (asked)
        return true;
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa == "offscreen" || qpa == "minimal")
        return true;
    return qpa.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Why the display a window would open on cannot be reached, or the empty
// text. An X display is tried before Qt aborts on it; Wayland and the other
// platforms are left to Qt.
QString displayProblem()
{
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if ((!qpa.isEmpty() && qpa != "xcb") || (qpa.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return {};
    return platform::XDisplay::problem(qEnvironmentVariable("DISPLAY"));
}

[[noreturn]] void fail(const QString &message, int code = EXIT_USAGE)
{
    std::fprintf(stderr, "brentola: %s\n", qPrintable(message));
    std::exit(code);
}

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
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

// "--devtools" takes an optional port, which the option parser cannot
// express: a number right after it (or "--devtools=N") is taken out of the
// arguments and returned (0: a free port); nothing without the option.
std::optional<quint16> takeInspectorPort(QStringList &arguments)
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
        if (!ok || port > 65535)
            fail(QStringLiteral("--devtools wants a port from 1 to 65535, or 0 for a free one"));
        return quint16(port);
    }
    return std::nullopt;
}

// The package beside the program (a build), else where an installation
// under a prefix keeps it: <prefix>/bin/brentola with
// <prefix>/share/brentola/package. Found from the running program itself,
// since the start checks come before the application object.
QString defaultPackage()
{
    const QDir program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    const QString beside = program.filePath(QStringLiteral("package"));
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../share/brentola/package")));
    return !QFileInfo(beside).isDir() && QFileInfo(installed).isDir() ? installed : beside;
}

QCommandLineOption hidden(QCommandLineOption option)
{
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

// The program's options; a new option is a member here and an entry of
// all().
struct CommandLine {
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // --help in the form of the manual page, which is made from it.
    const QCommandLineOption manual = hidden({QStringLiteral("help-manual"), QStringLiteral("The help as the manual page shows it.")});
    const QCommandLineOption check{QStringLiteral("check"), QStringLiteral("Check the settings and the package, print what a run would use, one line each, and exit: 0 when all is good, 1 naming each problem. Starts nothing and needs no display.")};
    const QCommandLineOption appDir{QStringLiteral("app-dir"), QStringLiteral("The application package folder (default: the package beside the program, else <prefix>/share/brentola/package)."), QStringLiteral("dir")};
    const QCommandLineOption storageDir{QStringLiteral("storage-dir"), QStringLiteral("The private storage folder (default: per user, under the XDG data home). One run at a time uses it."), QStringLiteral("dir")};
    const QCommandLineOption cacheDir{QStringLiteral("cache-dir"), QStringLiteral("The cache folder (default: per user, under the XDG cache home)."), QStringLiteral("dir")};
    const QCommandLineOption contentDir{QStringLiteral("content-dir"), QStringLiteral("Show the web content of this working folder as it is (no seeding, no archive update): a changed stylesheet is swapped in place, any other change loads the page again."), QStringLiteral("dir")};
    const QCommandLineOption baseUrl{Settings::BASE_URL, QStringLiteral("The service base address (overrides the settings files)."), QStringLiteral("url")};
    const QCommandLineOption ocrUrl{Settings::OCR_URL, QStringLiteral("The text-recognition base address (overrides the settings files)."), QStringLiteral("url")};
    const QCommandLineOption analyticsUrl{Settings::ANALYTICS_URL, QStringLiteral("The analytics collection address (overrides the settings files)."), QStringLiteral("url")};
    const QCommandLineOption updatePublicKey{Settings::UPDATE_PUBLIC_KEY, QStringLiteral("The base64 Ed25519 public key content archives must be signed with; empty: unsigned archives are taken (overrides the settings files)."), QStringLiteral("key")};
    const QCommandLineOption screen{QStringLiteral("screen"), QStringLiteral("The screen size in device pixels, at most %1 on either side (default: a phone shape).").arg(MAX_SCREEN_SIDE), QStringLiteral("WxH")};
    const QCommandLineOption device{QStringLiteral("device"), QStringLiteral("A phone's screen size and pixel ratio from a shipped table ('list' prints it); --screen and --pixel-ratio override its parts."), QStringLiteral("name")};
    const QCommandLineOption pixelRatio{QStringLiteral("pixel-ratio"), QStringLiteral("Device pixels per CSS pixel of the web view, from %1 to %2 (default: %3, a phone's).").arg(MIN_PIXEL_RATIO).arg(MAX_PIXEL_RATIO).arg(DEFAULT_PIXEL_RATIO), QStringLiteral("ratio"), QString::number(DEFAULT_PIXEL_RATIO)};
    const QCommandLineOption headless{QStringLiteral("headless"), QStringLiteral("Run without a window.")};
    const QCommandLineOption screenshot{QStringLiteral("screenshot"), QStringLiteral("Write a picture of the first frame to the file."), QStringLiteral("file")};
    const QCommandLineOption screenshotDelay{QStringLiteral("screenshot-delay"), QStringLiteral("Milliseconds to wait after the first frame before the picture (with --screenshot)."), QStringLiteral("ms"), QStringLiteral("0")};
    const QCommandLineOption exitAfterScreenshot{QStringLiteral("exit-after-screenshot"), QStringLiteral("End once the picture is written.")};
    const QCommandLineOption verbose{QStringLiteral("verbose"), QStringLiteral("Also show the browser engine's own start-up report.")};
    const QCommandLineOption devtools{DEVTOOLS.mid(2), QStringLiteral("Open the browser engine's inspector on loopback at [port] (default %1, 0 for a free one); F12 or Ctrl+Shift+I opens it in a window.").arg(DEFAULT_INSPECTOR_PORT)};
    const QCommandLineOption logFile{QStringLiteral("log-file"), QStringLiteral("Also append every log line to the file, after its time stamp."), QStringLiteral("file")};
    const QCommandLineOption debugger{QStringLiteral("debugger"), QStringLiteral("Run as on the development runtime.")};
    const QCommandLineOption offline{QStringLiteral("offline"), QStringLiteral("Report the network as unreachable.")};
    const QCommandLineOption pushSim{QStringLiteral("push-sim"), QStringLiteral("Simulate push notifications: the user accepts and a token arrives.")};
    const QCommandLineOption pushSimFile{QStringLiteral("push-sim-file"), QStringLiteral("Simulate push notifications as the JSON file describes (authorisation, token, notifications)."), QStringLiteral("file")};
    const QCommandLineOption cameraImage{QStringLiteral("camera-image"), QStringLiteral("A picture, or a folder of pictures played in a loop, that stands in for the camera."), QStringLiteral("file")};
    const QCommandLineOption launch{QStringLiteral("launch"), QStringLiteral("A launch parameter of the program (repeatable)."), QStringLiteral("NAME=VALUE")};

    QList<const QCommandLineOption *> all() const
    {
        return {&manual, &check, &appDir, &storageDir, &cacheDir, &contentDir, &baseUrl, &ocrUrl, &analyticsUrl, &updatePublicKey, &screen, &device, &pixelRatio,
                &headless, &screenshot, &screenshotDelay, &exitAfterScreenshot, &verbose, &devtools, &logFile, &debugger,
                &offline, &pushSim, &pushSimFile, &cameraImage, &launch};
    }

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral(
            "The Brentola shell on the desktop.\n\nKeys: Escape is the phone's back key and ends the app (while the error overlay of a "
            "development run shows, it only closes it); F5 or Ctrl+R loads the page again; F12 or Ctrl+Shift+I opens the "
            "inspector (with --devtools)."));
        for (const auto *o : all())
            parser.addOption(*o);
    }

    bool isSet(const QCommandLineOption &o) const { return parser.isSet(o); }
    QString value(const QCommandLineOption &o) const { return parser.value(o); }

    // What the platform is built from.
    platform::Platform::Options platformOptions() const
    {
        platform::Platform::Options options;
        options.applicationDirectory = isSet(appDir) ? value(appDir) : defaultPackage();
        options.storageDirectory = value(storageDir);
        options.cacheDirectory = value(cacheDir);
        options.contentDirectory = value(contentDir);
        for (const auto *o : {&baseUrl, &ocrUrl, &analyticsUrl, &updatePublicKey}) {
            if (isSet(*o))
                options.settings.insert(o->names().constFirst(), value(*o));
        }
        const auto launchParameters = platform::LaunchInfo::parseParameters(parser.values(launch));
        if (!launchParameters)
            fail(QStringLiteral("--launch wants NAME=VALUE"));
        options.launchParameters = *launchParameters;
        options.debugger = isSet(debugger);
        options.offline = isSet(offline);
        return options;
    }
};

// What a run takes from the options besides the platform's, and why they
// cannot be used: the one check of them that a run and --check share.
struct RunChoices {
    // The phone of --device, whose parts --screen and --pixel-ratio override.
    std::optional<platform::DevicePresets::Preset> preset;
    // Empty: the default shape.
    QSize screenSize;
    double ratio = DEFAULT_PIXEL_RATIO;
    int delayMs = 0;
    QStringList problems;
};

// Why `path` cannot take the log's lines, or the empty text; creates
// nothing (the run opens the file later).
QString logFileProblem(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString why;
    if (file.exists() && (!file.isFile() || !file.isWritable()))
        why = QStringLiteral("it is not a file that can be written");
    else if (!file.exists() && !folder.isDir())
        why = QStringLiteral("there is no folder %1").arg(folder.filePath());
    else if (!file.exists() && !folder.isWritable())
        why = QStringLiteral("no file can be made in %1").arg(folder.filePath());
    return why.isEmpty() ? QString() : QStringLiteral("the log file %1 cannot be written: %2").arg(path, why);
}

RunChoices runChoices(const CommandLine &commandLine)
{
    RunChoices choices;
    QStringList &problems = choices.problems;
    if (commandLine.isSet(commandLine.device)) {
        const QString name = commandLine.value(commandLine.device);
        choices.preset = platform::DevicePresets::find(name);
        if (!choices.preset)
            problems.append(QStringLiteral("--device: no preset is named '%1' (--device list prints them)").arg(name));
    }
    if (commandLine.isSet(commandLine.screen)) {
        const QString given = commandLine.value(commandLine.screen);
        const auto m = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(given);
        choices.screenSize = m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
        if (choices.screenSize.isEmpty())
            problems.append(QStringLiteral("--screen wants WIDTHxHEIGHT, e.g. 1080x1920"));
        else if (choices.screenSize.width() > MAX_SCREEN_SIDE || choices.screenSize.height() > MAX_SCREEN_SIDE)
            problems.append(QStringLiteral("--screen %1 is too large: at most %2 pixels on either side").arg(given).arg(MAX_SCREEN_SIDE));
    }
    if (choices.screenSize.isEmpty() && choices.preset)
        choices.screenSize = choices.preset->screen;
    bool ratioOk = true;
    choices.ratio = choices.preset && !commandLine.isSet(commandLine.pixelRatio)
                        ? choices.preset->pixelRatio
                        : commandLine.value(commandLine.pixelRatio).toDouble(&ratioOk);
    if (!ratioOk || !(choices.ratio >= MIN_PIXEL_RATIO && choices.ratio <= MAX_PIXEL_RATIO))
        problems.append(QStringLiteral("--pixel-ratio wants a number from %1 to %2").arg(MIN_PIXEL_RATIO).arg(MAX_PIXEL_RATIO));
    bool delayOk = false;
    choices.delayMs = commandLine.value(commandLine.screenshotDelay).toInt(&delayOk);
    if (!delayOk || choices.delayMs < 0)
        problems.append(QStringLiteral("--screenshot-delay wants a number of milliseconds"));
    for (const auto *o : {&commandLine.screenshotDelay, &commandLine.exitAfterScreenshot}) {
        if (commandLine.isSet(*o) && !commandLine.isSet(commandLine.screenshot))
            problems.append(QStringLiteral("--%1 needs --screenshot FILE").arg(o->names().constFirst()));
    }
    if (commandLine.isSet(commandLine.cameraImage)) {
        const QString picture = commandLine.value(commandLine.cameraImage);
        if (!QFileInfo(picture).isReadable())
            problems.append(QStringLiteral("--camera-image %1: no such picture or folder can be read").arg(picture));
        else if (!platform::ImageFileCamera::open(picture, {}, {}))
            problems.append(QStringLiteral("--camera-image %1 holds no picture that can be read").arg(picture));
    }
    if (commandLine.isSet(commandLine.logFile)) {
        if (const QString problem = logFileProblem(commandLine.value(commandLine.logFile)); !problem.isEmpty())
            problems.append(problem);
    }
    return choices;
}

// The text wrapped at `width` columns, each line after `indent`.
QString wrapped(const QString &text, int indent, int width = 79)
{
    QString out;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
}

// The options, then the settings: the files read in order and, for each
// key, what it means and which file gives it now. The manual's form names
// the files as the package installs them and no source, so that it holds
// nothing of the machine it is made on.
QString helpText(const CommandLine &commandLine, bool forManual)
{
    const platform::Platform::Options options = commandLine.platformOptions();
    const QStringList files = forManual ? QStringList{INSTALLED_PACKAGE + QLatin1Char('/') + platform::Platform::SETTINGS_FILE,
                                                      Settings::SYSTEM_FILE, QStringLiteral("$XDG_CONFIG_HOME/brentola/settings.ini")}
                                        : options.allSettingsFiles();
    const Settings settings(forManual ? QStringList{} : files, options.settings);
    QString text = commandLine.parser.helpText();
    text += QLatin1Char('\n') + wrapped(QStringLiteral("Settings are read from these files in order, each key overriding "
                                                       "the one before, and then from the options above:"), 0);
    const QStringList roles = {QStringLiteral("the package's defaults"),
                               QStringLiteral("the system's; BRENTOLA_SYSCONFDIR names another folder"),
                               QStringLiteral("the user's")};
    for (qsizetype i = 0; i < files.size(); ++i)
        text += QStringLiteral("  %1 (%2)\n").arg(files[i], roles.value(i));
    text += forManual ? QStringLiteral("\nKeys:\n") : QStringLiteral("\nKeys (and where each is read from now):\n");
    for (const Settings::Key &key : Settings::keys()) {
        text += forManual ? QStringLiteral("  %1\n").arg(key.name) : QStringLiteral("  %1 (from %2)\n").arg(key.name, settings.source(key.name));
        text += wrapped(key.meaning, 6);
    }
    text += QLatin1Char('\n') + wrapped(QStringLiteral("Exit status: 0 at the end of a run, 1 when the run cannot go on "
                                                       "(e.g. a database that cannot be opened), 2 for a wrong option or "
                                                       "setting, 3 when another run uses the storage folder."), 0);
    return text;
}

// Which file gave each setting, one line per file; never a value.
void logSettingSources(const Settings &settings)
{
    QMap<QString, QStringList> keysBySource;
    for (const Settings::Key &key : Settings::keys())
        keysBySource[settings.source(key.name)].append(key.name);
    for (auto it = keysBySource.constBegin(); it != keysBySource.constEnd(); ++it)
        platform::Log::line(QStringLiteral("settings from %1: %2").arg(it.key(), it.value().join(QStringLiteral(", "))));
    for (const QString &unknown : settings.unknownKeys())
        platform::Log::line(QStringLiteral("ERROR: unknown setting %1, not used").arg(unknown));
}

// brentola --check: the lines of the check, its status.
int runCheck(const CommandLine &commandLine)
{
    QFile schema(QStringLiteral(":/package/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    const platform::StartCheck check(commandLine.platformOptions(),
                                     {QStringLiteral("storage/") + Globals::DB_NAME, QString::fromUtf8(schema.readAll())});
    QList<platform::StartCheck::Line> lines;
    for (const QString &problem : runChoices(commandLine).problems)
        lines.append({problem, true});
    int problems = 0;
    QString text;
    for (const auto &line : lines + check.run()) {
        problems += line.problem ? 1 : 0;
        text += (line.problem ? QStringLiteral("problem: ") : QString()) + line.text + QLatin1Char('\n');
    }
    text += problems == 0 ? QStringLiteral("the check found no problem\n")
                          : QStringLiteral("the check found %1 problem%2\n").arg(problems).arg(problems == 1 ? "" : "s");
    print(text);
    return problems == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<quint16> inspectorPort = takeInspectorPort(arguments);
    CommandLine commandLine;
    if (!commandLine.parser.parse(arguments))
        fail(commandLine.parser.errorText());
    const QCommandLineParser &parser = commandLine.parser;
    QCoreApplication::setApplicationName(QStringLiteral("brentola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRENTOLA_VERSION));

    // Options that only print need no display and no engine.
    const bool listDevices = parser.value(commandLine.device) == QLatin1String("list");
    if (parser.isSet(commandLine.help) || parser.isSet(QStringLiteral("help-all")) || parser.isSet(commandLine.manual)
        || parser.isSet(commandLine.version) || parser.isSet(commandLine.check) || listDevices) {
        QCoreApplication core(argc, argv);
        if (listDevices) {
            print(platform::DevicePresets::listing());
            return 0;
        }
        if (parser.isSet(commandLine.version)) {
            print(QStringLiteral("brentola " BRENTOLA_VERSION "\n"));
            return 0;
        }
        if (!parser.isSet(commandLine.check)) {
            print(helpText(commandLine, parser.isSet(commandLine.manual)));
            return 0;
        }
        return runCheck(commandLine);
    }

    // Options, settings and folders are checked before a display is opened,
    // so that each refusal is one line of its own.
    const RunChoices choices = runChoices(commandLine);
    if (!choices.problems.isEmpty())
        fail(choices.problems.first());
    const platform::Platform::Options options = commandLine.platformOptions();
    if (const QStringList problems = platform::Platform::startProblems(options); !problems.isEmpty())
        fail(problems.first());
    const bool headless = runsHeadless(parser.isSet(commandLine.headless));
    if (headless) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (const QString problem = displayProblem(); !problem.isEmpty()) {
        fail(problem + QStringLiteral("; use --headless to run without a window"));
    }
    // The browser engine shares contexts with the window's painting.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    if (parser.isSet(commandLine.logFile)) {
        if (const QString problem = platform::Log::setFile(parser.value(commandLine.logFile)); !problem.isEmpty())
            fail(problem);
    }
    platform::Platform platform(options);
    if (const QString problem = platform.lockStorage(); !problem.isEmpty())
        fail(problem, EXIT_STORAGE_IN_USE);
    // The run runs: its log begins with the version.
    platform::Log::line(QStringLiteral("brentola " BRENTOLA_VERSION));
    // The engine reports its graphics set-up in a block of lines at start;
    // that is noise unless asked for.
    if (!parser.isSet(commandLine.verbose))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    platform::Log::line(QStringLiteral("package: ") + platform.folders().applicationDirectory());
    if (const QString problem = platform.descriptor().problem(); !problem.isEmpty())
        platform::Log::line(QStringLiteral("ERROR: the descriptor %1 cannot be read: %2; going on with the defaults "
                                           "(no declared orientation, no high-resolution request, the storage folder's "
                                           "fixed names)")
                                .arg(platform.descriptor().filePath(), problem));
    logSettingSources(platform.settings());
    if (!platform.contentDirectory().isEmpty())
        platform::Log::line(QStringLiteral("content folder: ") + platform.contentDirectory());
    if (inspectorPort) {
        if (const QString problem = platform::WebViewFactory::enableInspector(*inspectorPort); !problem.isEmpty())
            fail(problem);
    }
    // A development run: the page's console and errors come to the shell.
    if (inspectorPort || !platform.contentDirectory().isEmpty())
        platform::WebViewFactory::enablePageReports();
    platform::CameraFactory::configure({parser.value(commandLine.cameraImage)});
    platform::PushService::Options push;
    push.simulator = parser.isSet(commandLine.pushSim) || parser.isSet(commandLine.pushSimFile);
    push.simulatorFile = parser.value(commandLine.pushSimFile);
    platform::PushService::install(platform::PushService::create(push));
    const QString orientation = platform.descriptor().aspectRatio();
    QSize screenSize = choices.screenSize;
    if (screenSize.isEmpty())
        screenSize = defaultScreen(headless, orientation == QLatin1String("landscape"));
    else
        screenSize = toOrientation(screenSize, orientation);
    platform.device().setScreenResolution(screenSize);
    // The default window is the phone's screen shown smaller: its ratio
    // shrinks with it, so the page keeps the phone's width in CSS pixels.
    if (choices.preset)
        platform::Log::line(QStringLiteral("device: %1, screen %2x%3 at pixel ratio %4")
                                .arg(choices.preset->label)
                                .arg(screenSize.width())
                                .arg(screenSize.height())
                                .arg(choices.ratio));
    const double shownRatio = parser.isSet(commandLine.pixelRatio) || parser.isSet(commandLine.screen) || choices.preset || headless
                                  ? choices.ratio
                                  : std::max(MIN_PIXEL_RATIO, choices.ratio * std::min(screenSize.width(), screenSize.height()) / PHONE_SHORT_SIDE);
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
    if (parser.isSet(commandLine.screenshot))
        host->writeScreenshot(parser.value(commandLine.screenshot), choices.delayMs, parser.isSet(commandLine.exitAfterScreenshot));

    new BrentolaTessavo(&stage);
    platform::WebViewFactory::startEngine(); // inside the shell's first wait
    platform.application().start(QCoreApplication::arguments());
    const int code = app.exec();
    host.reset();
    return code;
}
