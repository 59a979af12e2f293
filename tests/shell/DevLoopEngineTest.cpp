// The web developer's and the operator's view of the desktop program: a
// working content folder shown as it is and loaded again when it changes,
// the page's console in the log, the engine's inspector on loopback, and
// the log of a first start that downloads a large content archive.

#include "support/DevServiceProcess.h"
#include "support/LoopHelpers.h"
#include "support/Ports.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests start the built program as a child process, give it a content folder or a service to
// load from, and follow what happens through the lines it logs. Files are changed while it runs to
// provoke reloads, and the waits watch a growing list of lines until the expected one is there.
// Exact line and column numbers in the expected texts belong to the small pages and scripts
// written here, so an edit to one of those moves them.
const QString PROGRAM = QStringLiteral(BRENTOLA_BINARY_DIR "/brentola");

// The page: the shipped bridge script and a script that starts, signs in on
// its first start, says hello and warns.
const char *const PAGE = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script src="zorBridge.js"></script></head>
<body><script src="test.js"></script></body></html>
)HTML";

const char *const SCRIPT = R"JS(zorBridgeManager.start({ page: "index" }, function (data) {
    var session = data.App.UserSession;
    console.log("session " + (session ? "kept" : "none"));
    var signIn = session ? Promise.resolve() : zorBridgeManager.call("default", "sessionUpdate", {
        SessionType: "", Connected: true,
        user: { Uid: "0123456789ABCDEF", NickName: "Ada", DisplayName: "Ada", FirstName: "Ada", LastName: "",
                Email: "ada@example.com", Locale: "it_IT", Status: 1, authToken: "00112233445566778899" }
    });
    signIn.then(function () { return zorBridgeManager.call("default", "hello", { n: 1 }); })
        .then(function (r) {
            console.warn('MARK');
        });
});
)JS";

// A failed open ends only this function, not the test that called it, though the test is marked as
// failed. The file is closed on return, so the bytes are written out before the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The desktop program, its standard error and output merged into lines.
class ShellProcess {
public:
    // Lines arrive only through readyRead, which QProcess emits while the event loop runs or one
    // of its waitFor calls is active. A test that merely looks at the lines without waiting sees
    // no new ones. The handler is connected before the start so that no early output is missed.
    explicit ShellProcess(const QStringList &args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] {
            m_pending += m_process.readAll();
            qsizetype end;
            // A read may end in the middle of a line. From "ab\ncd" the line "ab" is taken and
            // "cd" stays until its newline comes. Decoding happens only after the cut, so a UTF-8
            // character split between two reads is put together first.
            while ((end = m_pending.indexOf('\n')) >= 0) {
                lines << QString::fromUtf8(m_pending.left(end));
                m_pending.remove(0, end + 1);
            }
        });
        m_process.start(PROGRAM, args);
        m_process.waitForStarted(10000);
    }
    ~ShellProcess()
    {
        // The process is ended before any member is destroyed, because output that arrives during
        // the wait still goes through the handler into the line list and the pending bytes.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Counts whole, equal lines; a line that only contains the text is not counted.
    qsizetype count(const QString &line) const { return lines.count(line); }
    // The count runs from the program's start, not from the call. To wait for a second occurrence
    // of a line already seen, pass 2; with 1 the wait would succeed at once.
    bool waitFor(const QString &line, qsizetype times = 1, int ms = 60000)
    {
        return testsupport::waitUntil([&] { return count(line) >= times; }, ms);
    }
    QString all() const { return lines.join(QLatin1Char('\n')); }
    // Once it ended by itself; -1 while it runs.
    int exitCode()
    {
        // The state is looked at first because waitForFinished also returns false for a process
        // that has already ended. A process still running gets up to 10 seconds more.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(10000))
            return -1;
        return m_process.exitCode();
    }
    // Whether a whole line matches `pattern`.
    bool hasLine(const QString &pattern) const
    {
        // The pattern has to cover the line from end to end, so callers write ".*" where a part
        // may vary.
        return lines.indexOf(QRegularExpression(QRegularExpression::anchoredPattern(pattern))) >= 0;
    }

    // Kept in order of arrival, which lets tests compare the positions of two lines.
    QStringList lines;

private:
    QProcess m_process;
    // The bytes after the last newline: the beginning of a line that is not complete yet.
    QByteArray m_pending;
};

// The local addresses (hexadecimal, as the kernel lists them) of the TCP
// sockets listening on `port`, over IPv4 and IPv6.
QStringList listeningAddresses(quint16 port)
{
    QStringList addresses;
    // Both tables are read so that a listener on IPv6 shows up too. A table that cannot be opened,
    // such as the second on a system without IPv6, adds nothing.
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // heading
        while (!f.atEnd()) {
            // The kernel pads its columns with spaces. They are reduced to single ones so that
            // each field has a fixed index.
            const QStringList fields = QString::fromLatin1(f.readLine()).simplified().split(' ');
            // "sl local rem st ...": state 0A is LISTEN.
            if (fields.size() < 4 || fields[3] != "0A")
                continue;
            // The port is written in hexadecimal, so "0100007F:1F90" is port 8080. An IPv6 address
            // stands there as plain digits without colons, so this split gives two parts for it as
            // well.
            const QStringList local = fields[1].split(':');
            if (local.size() == 2 && local[1].toUInt(nullptr, 16) == port)
                addresses << local[0];
        }
    }
    // Each listening socket adds one entry. Comparing with a list of one address therefore also
    // shows that nothing else listens on the port.
    return addresses;
}

QByteArray getBody(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    // The reply makes progress only while events are handled, so it is waited for here. After a
    // failure or 10 seconds whatever has arrived is returned, with no sign of the error, and the
    // caller's check of the content has to notice.
    testsupport::waitUntil([&] { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->readAll();
    // The reply belongs to the code that made the request; it is deleted while its manager still
    // exists.
    delete reply;
    return body;
}

} // namespace

TEST(DevLoopEngine, AWorkingFolderShowsAsItIsAndLoadsAgainWhenAFileChanges)
{
    testsupport::DevServiceProcess service({"--content", BRENTOLA_SOURCE_DIR "/content/www"});
    ASSERT_TRUE(service.start());
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    QDir().mkpath(www);
    // The bridge script is the shipped one, so the page talks to the program as the real content
    // does. All files are in place before the start, since a later write would count as a change
    // and add a reload.
    QFile::copy(BRENTOLA_SOURCE_DIR "/content/www/zorBridge.js", www + "/zorBridge.js");
    writeFile(www + "/index.html", PAGE);
    writeFile(www + "/test.js", SCRIPT);

    // The run is given both a working folder and a service that could deliver the archive. That
    // makes it meaningful to check below that the archive was never asked for.
    ShellProcess shell({"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                        "--cache-dir", dir.filePath("cache"), "--headless", "--content-dir", www, "--base-url",
                        service.baseUrl(), "--ocr-url", service.baseUrl(), "--analytics-url", service.baseUrl() + "collect"});

    // The warning's line is that of test.js, where console.warn stands.
    ASSERT_TRUE(shell.waitFor("page warn test.js:11:21: MARK")) << shell.all().toStdString();
    // No wait is needed here: the script logs this line before the warning that has just been
    // seen.
    EXPECT_EQ(shell.count("page log test.js:3:13: session none"), 1);
    EXPECT_EQ(shell.count("hello hello hello hello"), 1);

    // A change of a file: one reload, a second start, the session kept.
    writeFile(www + "/test.js", QByteArray(SCRIPT) + "// changed\n");
    // The change is a comment added at the end of the script, so the warning keeps its line and
    // column. The count of 2 includes the warning of the first start.
    ASSERT_TRUE(shell.waitFor("page warn test.js:11:21: MARK", 2)) << shell.all().toStdString();
    EXPECT_EQ(shell.count("reload after a change of test.js"), 1);
    // The sign-in of the first start has to survive the reload, which sends the script down its
    // other branch.
    EXPECT_EQ(shell.count("page log test.js:3:13: session kept"), 1);
    // "STARTED" follows each start handshake.
    EXPECT_TRUE(shell.waitFor("onBridgeStarted", 2));

    // The configuration is fetched and stored; nothing is seeded or unpacked.
    EXPECT_EQ(service.requestsTo("xml/config.aspx").size(), 1);
    // The content comes from the working folder, so the archive is not requested, no page is
    // stored, and app.js of the shipped content does not turn up in the working folder.
    EXPECT_TRUE(service.requestsTo("content/www.zip").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("storage/storage/www/index.html")));
    EXPECT_FALSE(QDir(www).exists("app.js"));
    // The stored document names no archive, so a later run on the stored
    // content still fetches it.
    QDirIterator stored(dir.filePath("storage"), {"config.json"}, QDir::Files, QDirIterator::Subdirectories);
    // The search goes through all subfolders, so the test does not depend on where below the
    // storage folder the file lies.
    ASSERT_TRUE(stored.hasNext());
    QFile config(stored.next());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // The default "absent" is what a missing field or one that is not text would give, so such a
    // document fails instead of passing for a stored value.
    EXPECT_EQ(QJsonDocument::fromJson(config.readAll()).object()["ZipUrl"].toString("absent").toStdString(), "");
    // The engine's own start-up report stays out of the log.
    EXPECT_FALSE(shell.all().contains("Init Parameters")) << shell.all().toStdString();
}

TEST(DevLoopEngine, TheInspectorListsThePageOnLoopbackOnly)
{
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    QDir().mkpath(www);
    // The page is a single line, and the call to log stands at its column 56, which the expected
    // line below repeats.
    writeFile(www + "/index.html", "<!DOCTYPE html><title>inspected</title><script>console.log('up')</script>");
    // The port is chosen here and not by the program, because the test needs to know it for the
    // request and for the socket table.
    const quint16 port = testsupport::freePort();
    ShellProcess shell({"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                        "--cache-dir", dir.filePath("cache"), "--headless", "--offline", "--content-dir", www,
                        "--devtools", QString::number(port)});
    ASSERT_TRUE(shell.waitFor("page log index.html:1:56: up")) << shell.all().toStdString();
    EXPECT_EQ(shell.count(QStringLiteral("inspector: open http://127.0.0.1:%1/ in a browser").arg(port)), 1);

    // The inspector answers this path with a JSON list of its pages. A body that is not such a
    // list gives an empty array, and the check of the addresses then fails.
    const QJsonArray targets = QJsonDocument::fromJson(getBody(QStringLiteral("http://127.0.0.1:%1/json").arg(port))).array();
    QStringList urls;
    for (const auto &t : targets)
        urls << t.toObject()["url"].toString();
    EXPECT_TRUE(urls.contains(QUrl::fromLocalFile(www + "/index.html").toString() + "?start")) << urls.join(' ').toStdString();
    // 0100007F is 127.0.0.1 as the kernel writes it.
    EXPECT_EQ(listeningAddresses(port), QStringList{"0100007F"});
}

TEST(DevLoopEngine, AFirstStartLogsTheDownloadAndTheUnpackingAndShowsTheProgress)
{
    // The shipped content and a file that does not compress, on a slow line:
    // about six seconds for the archive, so the picture taken two seconds in
    // falls inside the download.
    QTemporaryDir dir;
    const QString content = dir.filePath("content");
    QDir().mkpath(content);
    // The shipped files are copied so that the large one can be added without touching the source
    // folder.
    for (const QString &name : QDir(BRENTOLA_SOURCE_DIR "/content/www").entryList(QDir::Files))
        QFile::copy(BRENTOLA_SOURCE_DIR "/content/www/" + name, content + "/" + name);
    // The size is 3 * 1048576 = 3145728 bytes. They may start uninitialized because the next line
    // overwrites all of them, as 786432 words of four bytes.
    QByteArray noise(3 << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes, and so the same archive content, on each run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeFile(content + "/noise.bin", noise);
    testsupport::DevServiceProcess service({"--content", content, "--rate", "512"});
    ASSERT_TRUE(service.start());

    const QString shot = dir.filePath("shot.png");
    const QString logFile = dir.filePath("brentola.log");
    ShellProcess shell({"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                        "--cache-dir", dir.filePath("cache"), "--headless", "--base-url", service.baseUrl(),
                        "--ocr-url", service.baseUrl(), "--analytics-url", service.baseUrl() + "collect",
                        "--log-file", logFile, "--screenshot", shot, "--screenshot-delay", "2000"});
    // The line holds a time that differs from run to run, so the wait looks for a part of the text
    // instead of a whole line.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.all().contains("page started"); }, 60000)) << shell.all().toStdString();

    const QString log = shell.all();
    const QString archive = service.baseUrl() + "content/www.zip";
    // These lines must appear in this order. The screenshot stands after the start of the
    // download; the lines with varying numbers are matched by pattern further down.
    const QStringList expected = {
        "configuration fetch sent: " + service.baseUrl() + "xml/config.aspx (at most 3 attempts)",
        "configuration fetch answered: status 1",
        "content archive download started: " + archive,
        "screenshot written to " + shot,
    };
    // Starting at -1 allows the first expected line to be the very first of the log.
    qsizetype at = -1;
    for (const QString &line : expected) {
        const qsizetype next = shell.lines.indexOf(line);
        EXPECT_GT(next, at) << line.toStdString() << "\n" << log.toStdString();
        // A missing line has index -1 and must not reset the position. With the indexes 4, -1 and
        // 9 only the second fails, and the third is still compared with 4.
        at = std::max(at, next);
    }
    // The folder's path is escaped because it may hold characters that mean something in a
    // pattern.
    EXPECT_TRUE(shell.hasLine("content archive unpacking: .* into " + QRegularExpression::escape(dir.filePath("storage/storage/www"))));
    // Seven digits cover 1000000 to 9999999 bytes. The incompressible file alone brings the
    // archive above 3 million, while its exact size may change with the shipped content.
    EXPECT_TRUE(shell.hasLine("content archive size: \\d{7} bytes"));
    EXPECT_TRUE(shell.hasLine("content archive download: \\d{1,2}%")) << log.toStdString();
    EXPECT_TRUE(shell.hasLine("content archive downloaded: \\d{7} bytes in \\d+\\.\\d s"));
    // The number is counted in the folder, the added file included, so new content files do not
    // break the check.
    const qsizetype files = QDir(content).entryList(QDir::Files).size();
    EXPECT_TRUE(shell.hasLine(QStringLiteral("content archive unpacked: %1 files, \\d{7} bytes").arg(files))) << log.toStdString();
    EXPECT_TRUE(shell.hasLine("page started \\d+ ms after launch"));
    // No e-mail, name or token of the page's session reaches the log.
    EXPECT_FALSE(log.contains("@"));

    // The archive leaves the cache once unpacked.
    EXPECT_TRUE(QDir(dir.filePath("cache")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("storage/storage/www/noise.bin")));

    // The log file holds the same lines, each after its time stamp.
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList stamped = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(stamped.isEmpty());
    // The stamp is a date and time with milliseconds and a closing Z, then one space before the
    // message. Every line must have it, so a message written over several lines would fail.
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (.*)$");
    for (const QString &line : stamped)
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    EXPECT_GE(stamped.indexOf(QRegularExpression(".*Z content archive download started: .*")), 0);

    // The picture taken during the download shows the bar's white fill just
    // under the spinner's card, where the background has no white.
    const QImage picture = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    int whiteRows = 0;
    // The band from 110 to 249 pixels below the centre is searched row by row, so the bar's exact
    // height does not matter.
    for (int y = picture.height() / 2 + 110; y < picture.height() / 2 + 250; ++y) {
        int white = 0;
        // The mask drops the alpha byte, so only the three colour channels are compared with pure
        // white.
        for (int x = 0; x < picture.width(); ++x)
            white += (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        // A row counts only with at least five white pixels, which keeps a few stray ones from
        // passing for the bar.
        whiteRows += white >= 5;
    }
    EXPECT_GT(whiteRows, 0);
}

namespace {

// A working folder of the given files (relative path, text) for a
// development run without a service.
struct WorkingFolder {
    // The folder has to be declared before www, whose initial value is a path inside it; members
    // are set up in the order of their declaration. Tests declare the WorkingFolder before the
    // ShellProcess, so the program is ended before its files are removed.
    QTemporaryDir dir;
    QString www = dir.filePath("www");

    explicit WorkingFolder(const QList<std::pair<QString, QByteArray>> &files)
    {
        for (const auto &[path, text] : files) {
            // Creates the folder of each file first, so a path such as "js/bad.js" can be given
            // without further preparation.
            QDir().mkpath(QFileInfo(www + "/" + path).absolutePath());
            writeFile(www + "/" + path, text);
        }
    }
    // Further options go at the end, after the ones every such run needs. The run is offline, so
    // it depends on no service.
    QStringList args(const QStringList &more = {}) const
    {
        return QStringList{"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                           "--cache-dir", dir.filePath("cache"), "--headless", "--offline", "--content-dir", www}
               + more;
    }
};

} // namespace

TEST(DevLoopEngine, EachKindOfPageErrorShowsOverThePageWithItsPlace)
{
    // Each file causes a different kind of error: a stylesheet, a script and a picture that do not
    // exist, a script that cannot be parsed, one that throws, and two rejected promises. The
    // throwing call is put off by a timer of 10 ms, because thrown at once it would keep the last
    // rejection from being reached.
    WorkingFolder folder({
        {"index.html", "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"css/missing.css\"></head><body>\n"
                       "<script src=\"js/bad.js\"></script><script src=\"js/throws.js\"></script>\n"
                       "<script src=\"js/nothere.js\"></script><img src=\"img/none.png\"></body></html>\n"},
        {"js/bad.js", "var x = {;\n"},
        {"js/throws.js", "function f() {\n    null.go();\n}\nPromise.reject(new Error('rejected'));\nsetTimeout(f, 10);\n"
                         "Promise.reject('plain reason');\n"},
    });
    // The picture is taken 6.5 seconds in, well after the message that comes 5 seconds after
    // loading, and the program then ends by itself.
    const QString shot = folder.dir.filePath("shot.png");
    ShellProcess shell(folder.args({"--screenshot", shot, "--screenshot-delay", "6500", "--exit-after-screenshot"}));
    // The page never starts, which is the last error to show.
    ASSERT_TRUE(shell.waitFor("error overlay: index.html: The page has not sent its start message 5 s after it loaded"))
        << shell.all().toStdString();
    // The message about the missing start is the last to come, so all of these are already in the
    // log. Each must stand there exactly once, which also rules out the same error being reported
    // twice.
    for (const char *line : {
             "error overlay: css/missing.css: The stylesheet css/missing.css failed to load",
             "error overlay: js/bad.js:1:10: Uncaught SyntaxError: Unexpected token ';'",
             "error overlay: js/throws.js:4:16: Uncaught (in promise) Error: rejected",
             // A rejected text is shown as it is; without a stack there is no place.
             "error overlay: Uncaught (in promise) plain reason",
             "page error: Uncaught (in promise) plain reason",
             "error overlay: js/nothere.js: The script js/nothere.js failed to load",
             "error overlay: img/none.png: The picture img/none.png failed to load",
             "error overlay: js/throws.js:2:10: Uncaught TypeError: Cannot read properties of null (reading 'go')",
             // The stack, in the log as in the overlay, with the same places.
             "page error js/throws.js:2:10: Uncaught TypeError: Cannot read properties of null (reading 'go')\\n    at f (js/throws.js:2:10)",
         })
        EXPECT_EQ(shell.count(line), 1) << line << "\n" << shell.all().toStdString();

    // The overlay covers the page's white with its dark red.
    ASSERT_TRUE(shell.waitFor("screenshot written to " + shot)) << shell.all().toStdString();
    const QImage picture = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    // The point is in the middle of the width and three quarters down. An uncovered white page
    // would give 255 in each channel there.
    const QRgb middle = picture.pixel(picture.width() / 2, picture.height() * 3 / 4);
    EXPECT_LT(qRed(middle), 64);
    EXPECT_LT(qGreen(middle), 32);
}

TEST(DevLoopEngine, AReloadClearsTheOverlayAndAStartingPageShowsNone)
{
    WorkingFolder folder({
        {"zorBridge.js", [] {
             // The real bridge script is needed because the corrected app.js starts the page
             // through it.
             QFile f(BRENTOLA_SOURCE_DIR "/content/www/zorBridge.js");
             f.open(QIODevice::ReadOnly);
             return f.readAll();
         }()},
        {"index.html", "<!DOCTYPE html><script src=\"zorBridge.js\"></script><script src=\"app.js\"></script>\n"},
        {"app.js", "undefinedFunction();\n"},
    });
    ShellProcess shell(folder.args());
    ASSERT_TRUE(shell.waitFor("error overlay: app.js:1:1: Uncaught ReferenceError: undefinedFunction is not defined"))
        << shell.all().toStdString();
    // Replaces the faulty script with one that sends the start message. This one write must bring
    // the reload, close the overlay and let the page start.
    writeFile(folder.www + "/app.js", "zorBridgeManager.start({ page: 'index' }, function () { console.log('up'); });\n");
    ASSERT_TRUE(shell.waitFor("onBridgeStarted")) << shell.all().toStdString();
    ASSERT_TRUE(shell.waitFor("page log app.js:1:65: up")) << shell.all().toStdString();
    EXPECT_EQ(shell.count("error overlay closed"), 1);
    // The complaint about a missing start message comes 5 seconds after loading. Six seconds of
    // waiting show that it does not come for a page that has started.
    testsupport::spinFor(6000);
    EXPECT_FALSE(shell.all().contains("has not sent its start message")) << shell.all().toStdString();
}

TEST(DevLoopEngine, ConsoleArgumentsShowAsABrowserConsolePreviewsThem)
{
    // Each value on a line of its own, logged at column 9.
    const QList<std::pair<const char *, const char *>> table = {
        {"'text as it is', 'two'", "text as it is two"},
        {"42, -0, 1.5, NaN, 10n, true, null, undefined", "42 -0 1.5 NaN 10n true null undefined"},
        {"{a: 1, s: 'x', 'odd key': [], nested: {deeper: {deepest: 1}}}", "{a: 1, s: 'x', 'odd key': (0) [], nested: {deeper: {…}}}"},
        {"[1, 'two', [3, [4]]]", "(3) [1, 'two', (2) [3, Array(1)]]"},
        {"new Map([['k', {v: 1}]]), new Set([1, 'a'])", "Map(1) {'k' => {v: 1}} Set(2) {1, 'a'}"},
        {"(function () { var o = {name: 'loop'}; o.self = o; return o; })()", "{name: 'loop', self: [Circular]}"},
        {"function named() {}, Symbol('s'), /re/g", "ƒ named() Symbol(s) /re/g"},
        {"{long: 'x'.repeat(300)}", "{long: 'xxx"},
        {"Array.from({length: 150}, (_, i) => i)", "(150) [0, 1, 2"},
        {"new (class Point { constructor() { this.x = 1; } })()", "Point {x: 1}"},
        {"new Error('shown with its stack')", "Error: shown with its stack\\n    at js/values.js:11:13"},
        {"'multi\\nline'", "multi\\nline"},
    };
    QByteArray script;
    for (const auto &[args, text] : table)
        script += QByteArray("console.log(") + args + ");\n";
    // Four calls on one line show that the column tells them apart: 9, 28, 47 and 67.
    script += "console.info('i'); console.warn('w'); console.error('e'); console.debug('d');\n";
    script += "console.count('c'); console.count('c');\n";
    script += "console.trace('here');\n";
    WorkingFolder folder({{"index.html", "<!DOCTYPE html><script src=\"js/values.js\"></script>\n"}, {"js/values.js", script}});
    ShellProcess shell(folder.args());
    // The trace is the script's last call, so once it is in the log all the lines before it are
    // there too.
    ASSERT_TRUE(shell.waitFor("page log js/values.js:15:9: here console.trace\\n    at js/values.js:15:9")) << shell.all().toStdString();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QString prefix = QStringLiteral("page log js/values.js:%1:9: ").arg(i + 1);
        const qsizetype at = shell.lines.indexOf(QRegularExpression("^" + QRegularExpression::escape(prefix) + ".*"));
        ASSERT_GE(at, 0) << prefix.toStdString() << "\n" << shell.all().toStdString();
        // Only the beginning is compared, because long values are cut and a stack may follow the
        // text. The ends of the cut values are checked separately below.
        EXPECT_TRUE(shell.lines[at].mid(prefix.size()).startsWith(QString::fromUtf8(table[i].second))) << shell.lines[at].toStdString();
    }
    // Long values end cut.
    EXPECT_TRUE(shell.hasLine(".*values.js:8:9: \\{long: 'x{199}…'\\}")) << shell.all().toStdString();
    EXPECT_TRUE(shell.hasLine(".*values.js:9:9: \\(150\\) \\[0, .*, 99, …\\]"));
    for (const char *line : {"page info js/values.js:13:9: i", "page warn js/values.js:13:28: w", "page error js/values.js:13:47: e",
                             "page debug js/values.js:13:67: d", "page log js/values.js:14:9: c: 1", "page log js/values.js:14:29: c: 2"})
        EXPECT_EQ(shell.count(line), 1) << line;
}

TEST(DevLoopEngine, AScriptWithASourceMapLogsItsOriginalPlaces)
{
    // app.js line 1 comes from src/app.ts line 10, column 5; line 2 from
    // line 11, column 1. The map is named by the script; other.js has one
    // beside it that no comment names.
    const QByteArray map = R"({"version":3,"file":"app.js","sources":["../src/app.ts"],"names":[],"mappings":"AASI;AACJ"})";
    // The source path in the map is relative to the folder js, so "../src/app.ts" is shown as
    // src/app.ts. The second map is the first with its names exchanged, so other.js must lead to
    // src/other.ts at the same line and column.
    WorkingFolder folder({
        {"index.html", "<!DOCTYPE html><script src=\"js/other.js\"></script><script src=\"js/app.js\"></script>\n"},
        {"js/app.js", "console.log('mapped');\nthrow new Error('mapped boom');\n//# sourceMappingURL=app.js.map\n"},
        {"js/app.js.map", map},
        {"js/other.js", "console.log('beside');\n"},
        {"js/other.js.map", QByteArray(map).replace("app.", "other.")},
    });
    ShellProcess shell(folder.args());
    ASSERT_TRUE(shell.waitFor("error overlay: src/app.ts:11:1: Uncaught Error: mapped boom")) << shell.all().toStdString();
    // This line and the one from other.js are logged before the error that has just been waited
    // for, because other.js is loaded first and app.js logs before it throws.
    EXPECT_EQ(shell.count("page log src/app.ts:10:5: mapped"), 1) << shell.all().toStdString();
    EXPECT_EQ(shell.count("page log src/other.ts:10:5: beside"), 1) << shell.all().toStdString();
    // The stack is translated too, not only the place at the head of the message.
    EXPECT_TRUE(shell.all().contains("\\n    at src/app.ts:11:1")) << shell.all().toStdString();
}

TEST(DevLoopEngine, ANormalRunInjectsNothingAndShowsNoOverlay)
{
    // The service's archive holds a page that tells whether its console is
    // the browser's own, and a script that does not parse.
    QTemporaryDir dir;
    const QString content = dir.filePath("content");
    QDir().mkpath(content);
    writeFile(content + "/index.html",
              "<!DOCTYPE html><script>console.log(String(console.log).indexOf('[native code]') >= 0 ? 'native console' : 'wrapped', "
              "typeof window.onerror)</script><script src=\"bad.js\"></script>\n");
    writeFile(content + "/bad.js", "var x = {;\n");
    testsupport::DevServiceProcess service({"--content", content});
    ASSERT_TRUE(service.start());
    // No --content-dir is given, which makes this a normal run on the downloaded archive.
    ShellProcess shell({"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                        "--cache-dir", dir.filePath("cache"), "--headless", "--base-url", service.baseUrl(),
                        "--ocr-url", service.baseUrl(), "--analytics-url", service.baseUrl() + "collect"});
    // The word "object" is the type of window.onerror while no handler is set, since its value is
    // then null; an installed handler would give "function". The place carries only a line,
    // without the column that the development runs log.
    ASSERT_TRUE(shell.waitFor("page info index.html:1: native console object")) << shell.all().toStdString();
    ASSERT_TRUE(shell.waitFor("page error bad.js:1: Uncaught SyntaxError: Unexpected token ';'")) << shell.all().toStdString();
    // This page never sends a start message, so a development run would complain after 5 seconds.
    // The wait goes beyond that before the log is checked.
    testsupport::spinFor(5500);
    EXPECT_FALSE(shell.all().contains("error overlay")) << shell.all().toStdString();
}

TEST(DevLoopEngine, AStylesheetChangeSwapsInPlaceAndEditorFilesChangeNothing)
{
    // The page counts its script's starts in a counter of its own, scrolls
    // down, and reports each colour it is drawn in.
    WorkingFolder folder({
        {"index.html", "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"css/app.css\"></head>"
                       "<body style=\"height: 5000px\"><script src=\"js/app.js\"></script></body></html>\n"},
        {"css/app.css", "body { color: rgb(1, 2, 3); }\n"},
        {"js/app.js", "window.counter = (window.counter || 0) + 1;\n"
                      "var seen = '';\n"
                      "window.scrollTo(0, 700);\n"
                      "setInterval(function () {\n"
                      "    var colour = getComputedStyle(document.body).color;\n"
                      "    if (colour !== seen) console.log(seen = colour, 'counter', window.counter, 'scroll', Math.round(window.scrollY));\n"
                      "}, 20);\n"},
    });
    ShellProcess shell(folder.args());
    // The counter and the scroll position belong to the loaded document. They are the evidence
    // later on whether a change was applied in place or by loading again.
    ASSERT_TRUE(shell.waitFor("page log js/app.js:6:34: rgb(1, 2, 3) counter 1 scroll 700")) << shell.all().toStdString();

    // Editors' and tools' files, and dot-folders: nothing happens.
    QDir(folder.www).mkpath("node_modules/lib");
    QDir(folder.www).mkpath(".git");
    for (const char *name : {"js/app.js~", "js/.app.js.swp", "js/app.js.swx", "css/app.css.tmp", "js/#app.js#", "4913",
                             "node_modules/lib/index.js", ".git/index", ".eslintrc"})
        writeFile(folder.www + "/" + name, "x");
    // Gives the program a second to react wrongly. A reload it caused would be found by the check
    // for "reload after" further down.
    testsupport::spinFor(1000);

    writeFile(folder.www + "/css/app.css", "body { color: rgb(4, 5, 6); }\n");
    // A counter still at 1 and a scroll position still at 700 with the new colour show that the
    // document was not loaded again.
    ASSERT_TRUE(shell.waitFor("page log js/app.js:6:34: rgb(4, 5, 6) counter 1 scroll 700")) << shell.all().toStdString();
    EXPECT_EQ(shell.count("style css/app.css swapped"), 1);
    EXPECT_FALSE(shell.all().contains("reload after")) << shell.all().toStdString();

    // A script's change loads the page again.
    writeFile(folder.www + "/js/app.js", "console.log('again', window.counter);\n");
    // The new script does not set the counter, so "undefined" shows that the page has a fresh
    // window and not the one that held 1.
    ASSERT_TRUE(shell.waitFor("page log js/app.js:1:9: again undefined")) << shell.all().toStdString();
    EXPECT_EQ(shell.count("reload after a change of js/app.js"), 1);
}

TEST(DevLoopEngine, ATakenInspectorPortEndsTheRunAndPortZeroTakesAFreeOne)
{
    WorkingFolder folder({{QStringLiteral("index.html"), QByteArray("<!DOCTYPE html><script>console.log('up')</script>\n")}});
    QTcpServer taken;
    // Port 0 lets the system choose a free port, which this socket then keeps occupied until the
    // test ends.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    {
        // The inner block ends this program before the second one starts, as both use the same
        // storage and cache folders.
        ShellProcess shell(folder.args({"--devtools", QString::number(taken.serverPort())}));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shell.lines.isEmpty() && shell.all().contains("brentola: "); }, 30000));
        // Half a second more lets the rest of the output arrive, and a page that started in spite
        // of the refusal would have time to log.
        testsupport::spinFor(500);
        EXPECT_TRUE(shell.hasLine(QStringLiteral("brentola: --devtools: port %1 on 127.0.0.1 is taken.*").arg(taken.serverPort())))
            << shell.all().toStdString();
        EXPECT_FALSE(shell.all().contains("page log")) << "the page started";
        // The same code as for an option that is refused at the start.
        EXPECT_EQ(shell.exitCode(), 2);
    }
    ShellProcess shell(folder.args({"--devtools", "0"}));
    // The chosen port is not known beforehand, so the line is matched by pattern and the number is
    // read from it afterwards.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.hasLine("inspector: open http://127\\.0\\.0\\.1:\\d+/ in a browser"); }, 30000))
        << shell.all().toStdString();
    const QString line = shell.lines.filter("inspector: open").first();
    // The colon after "http" is followed by a slash and not by digits, so the first match is the
    // port.
    const quint16 port = QRegularExpression(":(\\d+)/").match(line).captured(1).toUShort();
    EXPECT_EQ(listeningAddresses(port), QStringList{"0100007F"}) << line.toStdString();
}
