#include "Int21h.h"
#include "JSON2.h"
#include "support/DevServiceProcess.h"
#include "support/ProcessRun.h"
#include "support/LoopHelpers.h"
#include "support/TestFiles.h"
#include "platform/events/Event.h"
#include "platform/crypto/Ed25519Signer.h"
#include "platform/crypto/Ed25519Verifier.h"
#include "platform/net/ByteRanges.h"
#include "platform/zip/ZipExtractor.h"
#include "platform/zip/ZipPacker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::DevServiceProcess;

namespace {
// A status of -1 means that no answer finished in time.
struct Answer {
    int status = -1;
    QByteArray body;
};

Answer request(const QString &method, const QString &url, const QByteArray &form = {}, bool sessionless = true)
{
    // Shared by the calls of all tests and created at the first one, when the application object
    // already exists.
    static QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    // As every service call of the shell sends it.
    if (sessionless)
        req.setRawHeader("sessionless", "true");
    QNetworkReply *reply;
    if (method == "POST") {
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded;charset=utf-8");
        reply = nam.post(req, form);
    } else {
        reply = nam.get(req);
    }
    Answer a;
    // Runs the event loop while waiting, which the reply needs to make progress. After ten seconds
    // the answer keeps its initial values.
    const bool done = testsupport::waitUntil([&] { return reply->isFinished(); }, 10000);
    if (done) {
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
    }
    reply->deleteLater();
    return a;
}

// A request written by hand, so that no client tidies up its path; `headers`
// are more header lines, each ending in CRLF.
QByteArray rawGet(quint16 port, const QByteArray &target, const QByteArray &headers = {})
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n");
    QByteArray all;
    // The end of the answer is taken to be the service closing the connection. If it stays open,
    // the bytes received within five seconds are returned.
    testsupport::waitUntil([&] {
        all += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 5000);
    // Picks up bytes that arrived together with the disconnect.
    return all + socket.readAll();
}

// A body that is no JSON object gives an empty object, so the comparisons in the tests fail
// instead of crashing.
QJsonObject answerObject(const Answer &a)
{
    return JSON2::parseUtf8(a.body).toObject();
}

// Encodes the values only, so keys must already be plain: {"a": "x y"} gives "a=x%20y". A value
// that is not a string comes out empty.
QString form(const QJsonObject &vars)
{
    QStringList pairs;
    for (auto it = vars.begin(); it != vars.end(); ++it)
        pairs << it.key() + "=" + QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString()));
    return pairs.join('&');
}

// The channel is the MD5 of DeviceUid, "|" and UserUid in that order, here "d1|u1". Changing
// either id without recomputing it makes the registration invalid.
QJsonObject validPushRegister()
{
    return {{"sessionless", "true"},       {"UserUid", "u1"}, {"DeviceType", "DSK"},
            {"DeviceUid", "d1"},           {"DevicePushToken", ""},
            {"DeviceChanneUid", Int21h::MD5("d1|u1")},
            {"DeviceSaveUtcTime", "1766480000000"}, {"Locale", "it_IT"}};
}

} // namespace

TEST(DevService, AnswersConfigActionsAndStoresRequests)
{
    DevServiceProcess service;
    ASSERT_TRUE(service.start());

    const Answer config = request("GET", service.baseUrl() + "xml/config.aspx?sessionless=true");
    EXPECT_EQ(config.status, 200);
    const QJsonObject doc = answerObject(config);
    EXPECT_EQ(doc["Success"], true);
    EXPECT_EQ(doc["Data"].toObject()["CodiciAlbum"].toArray().size(), 11);

    const QString rest = service.baseUrl() + "rest/?action=";
    EXPECT_EQ(answerObject(request("POST", rest + "push.register", form(validPushRegister()).toUtf8())),
              (QJsonObject{{"Success", true}, {"error_fatal", false}}));

    QJsonObject wrongChannel = validPushRegister();
    // The same two ids in the wrong order, which must be refused as fatal.
    wrongChannel["DeviceChanneUid"] = Int21h::MD5("u1|d1");
    const QJsonObject refused = answerObject(request("POST", rest + "push.register", form(wrongChannel).toUtf8()));
    EXPECT_EQ(refused["Success"], false);
    EXPECT_EQ(refused["error_fatal"], true);

    const QJsonObject unknown = answerObject(request("POST", rest + "no.such.action", "sessionless=true"));
    EXPECT_EQ(unknown["Success"], false);
    EXPECT_EQ(unknown["error_fatal"], false);

    // The form still carries sessionless=true, so only the missing header can cause this refusal.
    const QJsonObject noHeader = answerObject(
        request("POST", rest + "push.register", form(validPushRegister()).toUtf8(), /*sessionless=*/false));
    EXPECT_EQ(noHeader["error"], "the sessionless header is not true");

    // Every request is kept, the configuration's GET too, with its answer's status.
    const QList<QStringList> rows = service.storedRows();
    // One row per request so far: configuration, valid registration, wrong channel, unknown
    // action, missing header. As checked below, a row holds the action, method, variables as JSON,
    // success flag, path, status and a time.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].mid(4, 2), (QStringList{"xml/config.aspx", "200"}));
    EXPECT_EQ(rows[0][1], "GET");
    EXPECT_EQ(rows[0][3], "1");
    EXPECT_EQ(rows[1][0], "push.register");
    EXPECT_EQ(rows[1][1], "POST");
    EXPECT_EQ(rows[1][4], "rest/");
    EXPECT_EQ(JSON2::parse(rows[1][2]).toObject()["DeviceUid"], "d1");
    EXPECT_EQ(rows[1][3], "1");
    EXPECT_EQ(rows[2][3], "0");
    EXPECT_EQ(rows[3][0], "no.such.action");
    EXPECT_EQ(rows[4][3], "0");
    EXPECT_GE(rows[4][6].toLongLong(), rows[0][6].toLongLong());
    EXPECT_GT(rows[0][6].toLongLong(), 1700000000000);

    ASSERT_EQ(service.requests().size(), 5);
    const QJsonObject first = service.requests()[0];
    EXPECT_EQ(first["method"], "GET");
    EXPECT_EQ(first["path"], "xml/config.aspx");
    // Variables from the query are recorded here, while those of a posted form are found under
    // "body".
    EXPECT_EQ(first["variables"], (QJsonObject{{"sessionless", "true"}}));
    EXPECT_EQ(service.requests()[1]["body"].toObject()["DeviceUid"], "d1");
}

TEST(DevService, ScrambledModeBothWays)
{
    DevServiceProcess service({"--crypt"});
    ASSERT_TRUE(service.start());
    // In this mode the whole form travels scrambled inside the single variable xdata, and the
    // answer comes back wrapped the same way.
    const QString xdata = Int21h::ZorSimpleCrypt(form(validPushRegister()), {}, true);
    const Answer a = request("POST", service.baseUrl() + "rest/?action=push.register",
                             "xdata=" + QUrl::toPercentEncoding(xdata));
    const QJsonObject envelope = answerObject(a);
    ASSERT_TRUE(envelope["xdata"].isString()) << a.body.toStdString();
    const QJsonObject inner = JSON2::parse(Int21h::ZorSimpleDeCrypt(envelope["xdata"].toString(), {}, true)).toObject();
    EXPECT_EQ(inner["Success"], true);
    // The service records the unscrambled variables, not the xdata it received.
    EXPECT_EQ(service.requests().last()["variables"].toObject()["DeviceUid"], "d1");

    QString damaged = xdata;
    // Swaps the first character for another hex digit, so the text keeps its shape but no longer
    // matches itself.
    damaged[0] = damaged[0] == QChar('0') ? QChar('1') : QChar('0');
    const QJsonObject bad = answerObject(request("POST", service.baseUrl() + "rest/?action=push.register",
                                                 "xdata=" + QUrl::toPercentEncoding(damaged)));
    // Even the refusal is scrambled, so it has to be unwrapped before Success can be read.
    EXPECT_EQ(JSON2::parse(Int21h::ZorSimpleDeCrypt(bad["xdata"].toString(), {}, true)).toObject()["Success"], false);
}

TEST(DevService, FailsDelaysAndServesOnlyInsideTheStaticFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("www/sub"));
    ASSERT_TRUE(testsupport::writeFile(root.filePath("www/sub/a.txt"), "ciao"));
    // Sits beside the served folder, so it is reachable only if a path climbs out of it.
    ASSERT_TRUE(testsupport::writeFile(root.filePath("secret.txt"), "no"));

    DevServiceProcess service({"--fail", "2", "--delay", "100", "--static", root.filePath("www")});
    ASSERT_TRUE(service.start());
    for (int i = 0; i < 2; ++i) {
        // The file exists, so the 500 comes from --fail 2 alone; the third request gets through.
        const Answer failed = request("GET", service.baseUrl() + "sub/a.txt");
        EXPECT_EQ(failed.status, 500);
        EXPECT_TRUE(JSON2::parseUtf8(failed.body).isObject());
    }
    QElapsedTimer t;
    t.start();
    const Answer ok = request("GET", service.baseUrl() + "sub/a.txt");
    EXPECT_GE(t.elapsed(), 100);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "ciao");
    // Tries plain dots after a folder, percent-encoded dots in both cases, and a climb straight
    // from the root.
    for (const QByteArray target : {"/sub/../../secret.txt", "/sub/%2e%2e/%2E%2E/secret.txt", "/../secret.txt"})
        EXPECT_TRUE(rawGet(service.port(), target).startsWith("HTTP/1.1 404")) << target.constData();
    // A dot segment that stays inside the folder still works.
    EXPECT_TRUE(rawGet(service.port(), "/sub/./a.txt").endsWith("ciao"));
    // A folder is not served, even though it exists.
    EXPECT_EQ(request("GET", service.baseUrl() + "sub").status, 404);

    // The failed ones are kept too, with the status they were answered with.
    QStringList statuses;
    for (const QStringList &row : service.storedRows())
        statuses << row[5];
    // Only the first four rows are compared: two forced failures, the good file and the first
    // climbing path.
    EXPECT_EQ(statuses.mid(0, 4), (QStringList{"500", "500", "200", "404"}));
}

TEST(DevService, ServesTheContentArchiveNamedByTheDocumentAndCollectsHits)
{
    QTemporaryDir content;
    QDir(content.path()).mkpath("css");
    // The first element spells out std::pair to fix the list's type; the second can then be a bare
    // brace pair.
    for (const auto &[name, text] : {std::pair{"index.html", "<p>ciao</p>"}, {"css/app.css", "p{}"}})
        ASSERT_TRUE(testsupport::writeFile(content.filePath(name), text));
    // A folder given relative to the working folder, as ./dev run gives it.
    DevServiceProcess service({"--content", QDir::current().relativeFilePath(content.path())});
    ASSERT_TRUE(service.start());

    const QString zipUrl = answerObject(request("GET", service.baseUrl() + "xml/config.aspx"))["ZipUrl"].toString();
    ASSERT_TRUE(zipUrl.startsWith(service.baseUrl() + "content/www.zip?v=")) << zipUrl.toStdString();
    const Answer zip = request("GET", zipUrl);
    ASSERT_EQ(zip.status, 200);
    QTemporaryDir unpacked;
    const QString zipFile = unpacked.filePath("a.zip");
    ASSERT_TRUE(testsupport::writeFile(zipFile, zip.body));
    platform::ZipExtractor extractor;
    bool done = false;
    // The listener is set before extract() so that the completion cannot be missed.
    extractor.addEventListener(platform::ZipExtractor::COMPLETE, &extractor, [&](platform::Event &) { done = true; });
    extractor.extract(zipFile, unpacked.filePath("www"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    // Reading a file from a subfolder shows that the archive keeps relative paths.
    EXPECT_EQ(testsupport::readOrMissing(unpacked.filePath("www/css/app.css")), "p{}");

    EXPECT_EQ(request("POST", service.baseUrl() + "collect", "v=1&tid=UA-1-2&cid=c1&t=event&ec=user&ea=index").status,
              200);
    // This hit lacks tid, ec and ea, and must be answered with 400.
    EXPECT_EQ(request("POST", service.baseUrl() + "collect", "v=1&cid=c1&t=event").status, 400);
    const QList<QStringList> rows = service.storedRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0][4], "xml/config.aspx");
    // The stored path leaves out the ?v= query of the address.
    EXPECT_EQ(rows[1].mid(4, 2), (QStringList{"content/www.zip", "200"}));
    EXPECT_EQ(rows[2][0], "collect");
    EXPECT_EQ(JSON2::parse(rows[2][2]).toObject()["ea"], "index");
    EXPECT_EQ(rows[2][3], "1");
    EXPECT_EQ(rows[3][3], "0");
    EXPECT_EQ(rows[3][5], "400");
    EXPECT_EQ(service.requests().last()["path"], "collect");

    // Without a content folder there is no archive to offer.
    DevServiceProcess bare;
    ASSERT_TRUE(bare.start());
    EXPECT_EQ(answerObject(request("GET", bare.baseUrl() + "xml/config.aspx"))["ZipUrl"], "");
    EXPECT_EQ(request("GET", bare.baseUrl() + "content/www.zip").status, 404);
}

TEST(DevService, SignsTheContentArchiveItPacksAsTheToolPacksIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/index.html"), "<p>signed</p>"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/js/app.js"), "app();"));
    const auto key = platform::Ed25519Signer::generate();
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("key.pem"), key->pem()));
    DevServiceProcess service({"--content", dir.filePath("www"), "--sign-key", dir.filePath("key.pem")});
    ASSERT_TRUE(service.start());

    const QJsonObject doc = answerObject(request("GET", service.baseUrl() + "xml/config.aspx"));
    const Answer zip = request("GET", doc["ZipUrl"].toString());
    ASSERT_EQ(zip.status, 200);
    platform::ZipPacker::Packed packed;
    ASSERT_EQ(platform::ZipPacker::pack(dir.filePath("www"), dir.filePath("packed.zip"), packed), "");
    EXPECT_EQ(zip.body, testsupport::readAll(dir.filePath("packed.zip")));
    const QByteArray digest = QCryptographicHash::hash(zip.body, QCryptographicHash::Sha256);
    EXPECT_EQ(doc["ZipSHA256"], QString::fromLatin1(digest.toHex()));
    const auto verifier = platform::Ed25519Verifier::fromBase64(QString::fromLatin1(key->publicKey().toBase64()));
    EXPECT_TRUE(verifier->verify(digest, QByteArray::fromBase64(doc["ZipSignature"].toString().toLatin1())));

    // A key with nothing to sign, or one that is no key, is a start-up error.
    EXPECT_FALSE(DevServiceProcess({"--sign-key", dir.filePath("key.pem")}).start());
    EXPECT_FALSE(DevServiceProcess({"--content", dir.filePath("www"), "--sign-key", dir.filePath("www/index.html")}).start());
}

TEST(DevService, TextRecognitionRefusesWhatIsNoPngStrip)
{
    DevServiceProcess service;
    ASSERT_TRUE(service.start());
    const QString rest = service.baseUrl() + "rest/?action=ocr.find&tipo=";
    // Each case breaks one condition: the body, the tipo value, or the method. The second body
    // begins like a PNG, so its refusal must come from tipo.
    const struct {
        const char *method;
        QString url;
        QByteArray body;
        const char *error;
    } cases[] = {
        {"POST", rest + "png", "not a picture", "the body is not a PNG picture"},
        {"POST", rest + "jpg", "\x89PNG", "tipo must be png"},
        {"GET", rest + "png", {}, "the action wants a POST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const Answer a = request(c.method, c.url, c.body);
        EXPECT_EQ(a.status, 400);
        // No codice: the scanner shows its not-recognised message.
        EXPECT_EQ(answerObject(a), (QJsonObject{{"error", c.error}}));
    }
}

TEST(DevService, StoresARequestItCannotParseWithWhyItWasRefused)
{
    DevServiceProcess service;
    ASSERT_TRUE(service.start());
    const struct {
        QByteArray headers;
        const char *error;
    } cases[] = {
        {"no colon here\r\n", "bad header line"},
        {"Content-Length: lots\r\n", "bad or too large Content-Length"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_TRUE(rawGet(service.port(), "/xml/config.aspx", c.headers).startsWith("HTTP/1.1 400"));
    }
    const QList<QStringList> rows = service.storedRows();
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].error);
        EXPECT_EQ(rows[i][5], "400");
        EXPECT_EQ(rows[i][3], "0");
        const QJsonObject stored = JSON2::parse(rows[i][2]).toObject();
        EXPECT_EQ(stored["error"], cases[i].error);
        EXPECT_EQ(stored["requestLine"], "GET /xml/config.aspx HTTP/1.1");
    }
}

TEST(DevService, AnswersRangesOfAnArchiveAndCutsOneTransferOnRequest)
{
    QTemporaryDir files;
    QByteArray zip;
    // Neighbouring bytes differ, so a range that is off by one shows up in the comparison.
    for (int i = 0; i < 1000; ++i)
        zip += char('a' + i % 26);
    ASSERT_TRUE(testsupport::writeFile(files.filePath("a.zip"), zip));
    DevServiceProcess service({"--static", files.path(), "--cut-archive", "300"});
    ASSERT_TRUE(service.start());
    // The expected tag is the lowercase hex MD5 of the file, inside double quotes, which are part
    // of the value.
    const QByteArray etag = '"' + QCryptographicHash::hash(zip, QCryptographicHash::Md5).toHex() + '"';
    auto body = [](const QByteArray &answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); };

    // The first transfer promises the whole archive and stops after 300 bytes.
    const QByteArray cut = rawGet(service.port(), "/a.zip");
    EXPECT_TRUE(cut.startsWith("HTTP/1.1 200")) << cut.left(100).toStdString();
    EXPECT_TRUE(cut.contains("Content-Length: 1000\r\n"));
    EXPECT_TRUE(cut.contains("ETag: " + etag + "\r\n"));
    EXPECT_EQ(body(cut), zip.left(300));

    struct Case {
        QByteArray headers;
        QByteArray statusLine;
        QByteArray body;
        QByteArray contentRange;
    };
    // Range ends are inclusive: 10-19 is ten bytes, and 400- runs to byte 999, giving 600. Offset
    // 1000 is one past the last byte, hence 416. The first case also shows that only one transfer
    // is cut.
    const Case cases[] = {
        {"", "HTTP/1.1 200", zip, {}},
        {"Range: bytes=400-\r\n", "HTTP/1.1 206", zip.mid(400), "bytes 400-999/1000"},
        {"Range: bytes=400-\r\nIf-Range: " + etag + "\r\n", "HTTP/1.1 206", zip.mid(400), "bytes 400-999/1000"},
        {"Range: bytes=10-19\r\n", "HTTP/1.1 206", zip.mid(10, 10), "bytes 10-19/1000"},
        // A changed archive (another ETag) is sent whole.
        {"Range: bytes=400-\r\nIf-Range: \"other\"\r\n", "HTTP/1.1 200", zip, {}},
        {"Range: bytes=1000-\r\n", "HTTP/1.1 416", {}, "bytes */1000"},
    };
    for (const Case &c : cases) {
        const QByteArray answer = rawGet(service.port(), "/a.zip", c.headers);
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << c.headers.toStdString() << answer.left(100).toStdString();
        EXPECT_EQ(body(answer), c.body) << c.headers.toStdString();
        // Whole answers leave this empty, and the header is then not checked.
        if (!c.contentRange.isEmpty()) {
            EXPECT_TRUE(answer.contains("Content-Range: " + c.contentRange + "\r\n")) << c.headers.toStdString();
        }
    }
    const QList<QStringList> rows = service.storedRows();
    // The cut transfer plus the six cases. Row 2 is therefore the second case, the first one with
    // a range.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[2].mid(4, 2), (QStringList{"a.zip", "206"}));
}

TEST(DevService, AnswersSeveralRangesInOneMultipartBodyUnlessToldToServeFewer)
{
    QTemporaryDir files;
    QByteArray zip;
    for (int i = 0; i < 1000; ++i)
        zip += char('a' + i % 26);
    ASSERT_TRUE(testsupport::writeFile(files.filePath("a.zip"), zip));
    const QByteArray ask = "Range: bytes=0-9,500-509,-5\r\n";
    auto header = [](const QByteArray &answer, const QByteArray &name) {
        const qsizetype at = answer.indexOf("\r\n" + name + ": ");
        return at < 0 ? QByteArray() : answer.mid(at + name.size() + 4, answer.indexOf("\r\n", at + 2) - at - name.size() - 4);
    };
    struct Case {
        const char *name;
        QStringList args;
        QByteArray statusLine;
        QList<QPair<qint64, QByteArray>> parts; // empty: the whole archive
    } cases[] = {
        {"several", {}, "HTTP/1.1 206", {{0, zip.left(10)}, {500, zip.mid(500, 10)}, {995, zip.right(5)}}},
        {"single ranges", {"--single-ranges"}, "HTTP/1.1 206", {{0, zip.left(10)}}},
        {"no ranges", {"--no-ranges"}, "HTTP/1.1 200", {}},
    };
    for (const Case &c : cases) {
        DevServiceProcess service(QStringList{"--static", files.path()} + c.args);
        ASSERT_TRUE(service.start()) << c.name;
        const QByteArray answer = rawGet(service.port(), "/a.zip", ask);
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << c.name << answer.left(100).toStdString();
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        if (c.parts.isEmpty()) {
            EXPECT_EQ(body, zip) << c.name;
            EXPECT_TRUE(header(answer, "Accept-Ranges").isNull()) << c.name;
            continue;
        }
        qint64 total = 0;
        QString error;
        const auto parts =
            platform::ByteRanges::parts(header(answer, "Content-Type"), header(answer, "Content-Range"), body, &total, &error);
        ASSERT_TRUE(parts) << c.name << ": " << error.toStdString();
        EXPECT_EQ(total, 1000) << c.name;
        ASSERT_EQ(parts->size(), size_t(c.parts.size())) << c.name;
        for (qsizetype i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ((*parts)[size_t(i)].first, c.parts[i].first) << c.name;
            EXPECT_EQ((*parts)[size_t(i)].bytes, c.parts[i].second) << c.name;
        }
    }
}

TEST(DevService, RefusesOptionsItCannotHonourWithOneLineAndExitStatus2)
{
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        QString said;
    } cases[] = {
        {{"--config", dir.filePath("none.json")}, "the --config file " + dir.filePath("none.json") + " cannot be read"},
        {{"--static", dir.filePath("none")}, "the --static folder " + dir.filePath("none") + " is not a folder"},
        {{"--content", dir.filePath("none")}, "the --content folder " + dir.filePath("none") + " is not a folder"},
        {{"--no-ranges", "--single-ranges"}, "--no-ranges, --single-ranges and --wrong-ranges exclude each other"},
        {{"--single-ranges", "--wrong-ranges"}, "--no-ranges, --single-ranges and --wrong-ranges exclude each other"},
        {{"--no-such-option"}, "Unknown option 'no-such-option'."},
    };
    for (const Case &c : cases) {
        const testsupport::ProcessRun run = testsupport::runProgram(
            QStringLiteral(BRENTOLA_BINARY_DIR "/tools/devservice/brentola-devservice"),
            QStringList{"--port", "0", "--data", dir.filePath("data")} + c.args, {}, 10000);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(run.err), "brentola-devservice: " + c.said + "\n") << c.args.join(' ').toStdString();
        EXPECT_EQ(run.out, "") << c.args.join(' ').toStdString();
    }
}

// The document's UpdateDATAVersion follows the archive it names, and a data
// folder is served on the port it had last, so that the shell takes a changed
// content folder for a new version at a new address and an unchanged one for
// the same at the same.
TEST(DevService, TheServedVersionAndAddressFollowTheContentArchive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/index.html"), "<p>one</p>"));
    const auto served = [&] {
        DevServiceProcess service({"--content", dir.filePath("www"), "--data", dir.filePath("data")});
        EXPECT_TRUE(service.start());
        const QJsonObject doc = answerObject(request("GET", service.baseUrl() + "xml/config.aspx"));
        return QStringList{doc["UpdateDATAVersion"].toString(), doc["ZipUrl"].toString()};
    };
    const QStringList first = served();
    EXPECT_FALSE(first[0].isEmpty());
    EXPECT_EQ(served(), first);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/index.html"), "<p>two</p>"));
    const QStringList second = served();
    EXPECT_FALSE(second[0].isEmpty());
    EXPECT_NE(second[0], first[0]);
    EXPECT_NE(second[1], first[1]);
}
