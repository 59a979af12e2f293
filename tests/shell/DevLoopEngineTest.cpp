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
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The desktop program, its standard error and output merged into lines.
class ShellProcess {
public:
    explicit ShellProcess(const QStringList &args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] {
            m_pending += m_process.readAll();
            qsizetype end;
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
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    qsizetype count(const QString &line) const { return lines.count(line); }
    bool waitFor(const QString &line, qsizetype times = 1, int ms = 60000)
    {
        return testsupport::waitUntil([&] { return count(line) >= times; }, ms);
    }
    QString all() const { return lines.join(QLatin1Char('\n')); }
    // Whether a whole line matches `pattern`.
    bool hasLine(const QString &pattern) const
    {
        return lines.indexOf(QRegularExpression(QRegularExpression::anchoredPattern(pattern))) >= 0;
    }

    QStringList lines;

private:
    QProcess m_process;
    QByteArray m_pending;
};

// The local addresses (hexadecimal, as the kernel lists them) of the TCP
// sockets listening on `port`, over IPv4 and IPv6.
QStringList listeningAddresses(quint16 port)
{
    QStringList addresses;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // heading
        while (!f.atEnd()) {
            const QStringList fields = QString::fromLatin1(f.readLine()).simplified().split(' ');
            // "sl local rem st ...": state 0A is LISTEN.
            if (fields.size() < 4 || fields[3] != "0A")
                continue;
            const QStringList local = fields[1].split(':');
            if (local.size() == 2 && local[1].toUInt(nullptr, 16) == port)
                addresses << local[0];
        }
    }
    return addresses;
}

QByteArray getBody(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    testsupport::waitUntil([&] { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->readAll();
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
    QFile::copy(BRENTOLA_SOURCE_DIR "/content/www/zorBridge.js", www + "/zorBridge.js");
    writeFile(www + "/index.html", PAGE);
    writeFile(www + "/test.js", SCRIPT);

    ShellProcess shell({"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                        "--cache-dir", dir.filePath("cache"), "--headless", "--content-dir", www, "--base-url",
                        service.baseUrl(), "--ocr-url", service.baseUrl(), "--analytics-url", service.baseUrl() + "collect"});

    // The warning's line is that of test.js, where console.warn stands.
    ASSERT_TRUE(shell.waitFor("page warn test.js:11:21: MARK")) << shell.all().toStdString();
    EXPECT_EQ(shell.count("page log test.js:3:13: session none"), 1);
    EXPECT_EQ(shell.count("hello hello hello hello"), 1);

    // A change of a file: one reload, a second start, the session kept.
    writeFile(www + "/test.js", QByteArray(SCRIPT) + "// changed\n");
    ASSERT_TRUE(shell.waitFor("page warn test.js:11:21: MARK", 2)) << shell.all().toStdString();
    EXPECT_EQ(shell.count("reload after a change of test.js"), 1);
    EXPECT_EQ(shell.count("page log test.js:3:13: session kept"), 1);
    // "STARTED" follows each start handshake.
    EXPECT_TRUE(shell.waitFor("onBridgeStarted", 2));

    // The configuration is fetched and stored; nothing is seeded or unpacked.
    EXPECT_EQ(service.requestsTo("xml/config.aspx").size(), 1);
    EXPECT_TRUE(service.requestsTo("content/www.zip").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("storage/storage/www/index.html")));
    EXPECT_FALSE(QDir(www).exists("app.js"));
    // The stored document names no archive, so a later run on the stored
    // content still fetches it.
    QDirIterator stored(dir.filePath("storage"), {"config.json"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(stored.hasNext());
    QFile config(stored.next());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(config.readAll()).object()["ZipUrl"].toString("absent").toStdString(), "");
    // The engine's own start-up report stays out of the log.
    EXPECT_FALSE(shell.all().contains("Init Parameters")) << shell.all().toStdString();
}

TEST(DevLoopEngine, TheInspectorListsThePageOnLoopbackOnly)
{
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    QDir().mkpath(www);
    writeFile(www + "/index.html", "<!DOCTYPE html><title>inspected</title><script>console.log('up')</script>");
    const quint16 port = testsupport::freePort();
    ShellProcess shell({"--app-dir", BRENTOLA_BINARY_DIR "/package", "--storage-dir", dir.filePath("storage"),
                        "--cache-dir", dir.filePath("cache"), "--headless", "--offline", "--content-dir", www,
                        "--devtools", QString::number(port)});
    ASSERT_TRUE(shell.waitFor("page log index.html:1:56: up")) << shell.all().toStdString();
    EXPECT_EQ(shell.count(QStringLiteral("inspector: open http://127.0.0.1:%1/ in a browser").arg(port)), 1);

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
    for (const QString &name : QDir(BRENTOLA_SOURCE_DIR "/content/www").entryList(QDir::Files))
        QFile::copy(BRENTOLA_SOURCE_DIR "/content/www/" + name, content + "/" + name);
    QByteArray noise(3 << 20, Qt::Uninitialized);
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.all().contains("page started"); }, 60000)) << shell.all().toStdString();

    const QString log = shell.all();
    const QString archive = service.baseUrl() + "content/www.zip";
    const QStringList expected = {
        "configuration fetch sent: " + service.baseUrl() + "xml/config.aspx (at most 3 attempts)",
        "configuration fetch answered: status 1",
        "content archive download started: " + archive,
        "screenshot written to " + shot,
    };
    qsizetype at = -1;
    for (const QString &line : expected) {
        const qsizetype next = shell.lines.indexOf(line);
        EXPECT_GT(next, at) << line.toStdString() << "\n" << log.toStdString();
        at = std::max(at, next);
    }
    EXPECT_TRUE(shell.hasLine("content archive unpacking: .* into " + QRegularExpression::escape(dir.filePath("storage/storage/www"))));
    EXPECT_TRUE(shell.hasLine("content archive size: \\d{7} bytes"));
    EXPECT_TRUE(shell.hasLine("content archive download: \\d{1,2}%")) << log.toStdString();
    EXPECT_TRUE(shell.hasLine("content archive downloaded: \\d{7} bytes in \\d+\\.\\d s"));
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
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (.*)$");
    for (const QString &line : stamped)
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    EXPECT_GE(stamped.indexOf(QRegularExpression(".*Z content archive download started: .*")), 0);

    // The picture taken during the download shows the bar's white fill just
    // under the spinner's card, where the background has no white.
    const QImage picture = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    int whiteRows = 0;
    for (int y = picture.height() / 2 + 110; y < picture.height() / 2 + 250; ++y) {
        int white = 0;
        for (int x = 0; x < picture.width(); ++x)
            white += (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        whiteRows += white >= 5;
    }
    EXPECT_GT(whiteRows, 0);
}
