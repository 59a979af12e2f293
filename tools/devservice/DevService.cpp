/*
 * Serves a configuration document, a content archive, REST actions, analytics hits and static
 * files over HTTP on the local host. start opens the store, builds the archive and then listens.
 * Each connection collects bytes until one request is complete; handle merges its variables, has
 * route choose the answer, records the exchange and sends the answer after a delay. Some options
 * are counters or one-time switches that change as requests are served.
 */
#include "DevService.h"

#include "AlbumCodeRanges.h"

#include "Int21h.h"
#include "JSON2.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
const QStringList kDeviceTypes{QStringLiteral("AND"), QStringLiteral("IOS"), QStringLiteral("DSK")};
// checkPushRegister asks only that these names are present; checkChannel then judges the values of
// some of them. DevicePushToken is not among those, so an empty one passes.
const QStringList kPushRegisterVars{QStringLiteral("UserUid"),         QStringLiteral("DeviceType"),
                                    QStringLiteral("DeviceUid"),       QStringLiteral("DevicePushToken"),
                                    QStringLiteral("DeviceChanneUid"), QStringLiteral("DeviceSaveUtcTime"),
                                    QStringLiteral("Locale")};
// The profile part of user.remote.info.update, which is sent as a whole or left out as a whole.
const QStringList kProfileVars{QStringLiteral("DeviceData"), QStringLiteral("Uid"),          QStringLiteral("Locale"),
                               QStringLiteral("NickName"),   QStringLiteral("DisplayName"),  QStringLiteral("FirstName"),
                               QStringLiteral("LastName"),   QStringLiteral("AddressState"), QStringLiteral("Sex"),
                               QStringLiteral("Avatar")};

// Looks at the text only and converts nothing, so a number of any length passes: "-12" is an
// integer here, while "", "+5" and "1.0" are not.
bool isInteger(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+$"));
    return re.match(s).hasMatch();
}

// The rules shared by a device channel's fields, whether sent as variables or
// inside "DeviceData". Empty when valid.
QString checkChannel(const QJsonObject &c, bool timeAsNumber)
{
    const QString type = c.value(QLatin1String("DeviceType")).toString();
    if (!kDeviceTypes.contains(type))
        return QStringLiteral("DeviceType must be AND, IOS or DSK");
    const QString deviceUid = c.value(QLatin1String("DeviceUid")).toString();
    if (deviceUid.isEmpty())
        return QStringLiteral("DeviceUid is empty");
    const QJsonValue time = c.value(QLatin1String("DeviceSaveUtcTime"));
    // A form variable carries the time as text, DeviceData carries it as a JSON number. toString
    // gives an empty text for a number and isDouble is false for a text, so each form passes only
    // in its own place.
    if (timeAsNumber ? !time.isDouble() : !isInteger(time.toString()))
        return QStringLiteral("DeviceSaveUtcTime is not a time");
    const QString userUid = c.value(QLatin1String("UserUid")).toString();
    const QString channel = c.value(QLatin1String("DeviceChanneUid")).toString();
    // With DeviceUid "d1" and UserUid "u7" the channel must be Int21h::MD5 of "d1|u7". Without a
    // user there is nothing to derive it from, and only an empty or absent channel passes.
    const QString expected = userUid.isEmpty() ? QString() : Int21h::MD5(deviceUid + QLatin1Char('|') + userUid);
    if (channel != expected && !(channel.isEmpty() && expected.isEmpty()))
        return QStringLiteral("DeviceChanneUid does not match DeviceUid|UserUid");
    if (c.value(QLatin1String("Locale")).toString().isEmpty())
        return QStringLiteral("Locale is empty");
    return {};
}

QString checkPushRegister(const QJsonObject &vars)
{
    // The first missing name in list order is the one reported. Presence is settled here because
    // checkChannel cannot tell an absent variable from an empty one.
    for (const QString &name : kPushRegisterVars)
        if (!vars.contains(name))
            return name + QStringLiteral(" is missing");
    return checkChannel(vars, false);
}

QString checkUserInfoUpdate(const QJsonObject &vars)
{
    if (!isInteger(vars.value(QLatin1String("updateUserStatus")).toString()))
        return QStringLiteral("updateUserStatus is not an integer");
    const QString updateData = vars.value(QLatin1String("updateData")).toString();
    if (updateData != QLatin1String("true") && updateData != QLatin1String("false"))
        return QStringLiteral("updateData is not a boolean");
    // One pass finds out both whether some profile variable is there and whether one is missing.
    // None of the ten is a valid update of the status alone; three of the ten are refused as
    // incomplete.
    bool any = false, all = true;
    for (const QString &name : kProfileVars) {
        any = any || vars.contains(name);
        all = all && vars.contains(name);
    }
    if (!any)
        return {};
    if (!all)
        return QStringLiteral("profile variables are incomplete");
    // DeviceData is a JSON document inside a form variable, so it needs a parse of its own before
    // its members can be checked.
    const QJsonValue device = JSON2::parse(vars.value(QLatin1String("DeviceData")).toString());
    if (!device.isObject())
        return QStringLiteral("DeviceData is not a JSON object");
    const QJsonObject d = device.toObject();
    // Profile and device must name the same user. An empty Uid agrees with a DeviceData that has
    // no UserUid, and checkChannel then wants an empty channel.
    if (d.value(QLatin1String("UserUid")).toString() != vars.value(QLatin1String("Uid")).toString())
        return QStringLiteral("DeviceData.UserUid differs from Uid");
    return checkChannel(d, true);
}

QByteArray contentTypeFor(const QString &file)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("json"), "application/json;charset=utf-8"},
        {QStringLiteral("html"), "text/html;charset=utf-8"},
        {QStringLiteral("js"), "text/javascript;charset=utf-8"},
        {QStringLiteral("css"), "text/css;charset=utf-8"},
        {QStringLiteral("txt"), "text/plain;charset=utf-8"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("zip"), "application/zip"},
    };
    // The suffix is what follows the last dot, compared in lower case, so "A.PNG" is a picture.
    // The type given to "zip" matters beyond the header: archiveAnswer recognises archives by it.
    return types.value(QFileInfo(file).suffix().toLower(), "application/octet-stream");
}
} // namespace

DevService::DevService(Options options, Output output, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_output(std::move(output))
{
    connect(&m_server, &QTcpServer::newConnection, this, &DevService::onNewConnection);
}

bool DevService::start(QString *error)
{
    // mkpath also succeeds when the folder exists already. It comes first because the database,
    // the packed archive and the port file are all written into this folder.
    if (!QDir().mkpath(m_options.dataDir)) {
        *error = QStringLiteral("cannot create ") + m_options.dataDir;
        return false;
    }
    if (!m_store.open(QDir(m_options.dataDir).filePath(QStringLiteral("devservice.sqlite")), error))
        return false;
    // The archive is built before the server listens, so no request can arrive while it is still
    // missing. The first step that fails ends the start and leaves its text in `error`.
    return buildArchive(error) && listen(error);
}

bool DevService::listen(QString *error)
{
    // A port given in the options is binding: when it is taken, the start fails instead of moving
    // to another port, and the remembered port stays as it was.
    if (m_options.port != 0) {
        if (m_server.listen(QHostAddress::LocalHost, m_options.port))
            return true;
        *error = m_server.errorString();
        return false;
    }
    // The port of the last run on this data folder, while it is free: the
    // content archive's address then stays the same from run to run, and a
    // shell that holds the content does not fetch it again.
    QFile last(QDir(m_options.dataDir).filePath(QStringLiteral("port")));
    // A missing file or a text that is not a number gives 0, which counts as having no remembered
    // port.
    const uint remembered = last.open(QIODevice::ReadOnly) ? last.readAll().trimmed().toUInt() : 0;
    last.close();
    // The range is tested before the cast because quint16 would wrap a larger number: 65537 would
    // become port 1. Without a usable remembered port, or when it is taken, listening on 0 lets
    // the system pick a free one.
    if ((remembered == 0 || remembered > 65535 || !m_server.listen(QHostAddress::LocalHost, quint16(remembered)))
        && !m_server.listen(QHostAddress::LocalHost, 0)) {
        *error = m_server.errorString();
        return false;
    }
    // serverPort gives the port really in use, also after listening on 0. A failure to save it is
    // not an error; the next run may only get a different port.
    if (last.open(QIODevice::WriteOnly | QIODevice::Truncate))
        last.write(QByteArray::number(m_server.serverPort()));
    return true;
}

bool DevService::buildArchive(QString *error)
{
    // Running without content is allowed, and configDocument then offers no archive. A signing key
    // without content fails the start, so that the service does not run unsigned when a signature
    // was asked for.
    if (m_options.contentDir.isEmpty()) {
        if (m_options.signKey.isEmpty())
            return true;
        *error = QStringLiteral("--sign-key signs the --content archive, and no --content was given");
        return false;
    }
    if (!m_archive.build(m_options.contentDir, QDir(m_options.dataDir).filePath(QStringLiteral("content.zip")), error))
        return false;
    return m_options.signKey.isEmpty() || m_archive.sign(m_options.signKey, error);
}

void DevService::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Each socket has its own buffer. It goes away when the client disconnects, so half a
        // request leaves no entry behind. The socket is deleted with deleteLater because its own
        // signal is still being delivered at that moment.
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void DevService::onReadyRead(QTcpSocket *socket)
{
    // A request may arrive in several pieces, so new bytes are added to those kept from earlier
    // calls, and an incomplete request simply waits for the next readyRead. The reference points
    // into m_buffers and must not be used once the entry is removed below.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    HttpRequest request;
    QString error;
    switch (HttpRequest::take(buffer, request, &error)) {
    case HttpRequest::Parse::Incomplete:
        return;
    case HttpRequest::Parse::Bad: {
        // Kept like any other request: its request line and why it was refused.
        const QString requestLine = QString::fromUtf8(buffer.left(buffer.indexOf('\n')).left(1024).trimmed());
        buffer.clear();
        const Response refused{400, "text/plain;charset=utf-8", error.toUtf8(), false,
                               {{QStringLiteral("requestLine"), requestLine}, {QStringLiteral("error"), error}}};
        // There is no parsed request to record, so an empty one is passed, and what is known
        // travels in the answer's `stored` object, which recorded prefers to the variables.
        send(socket, recorded(HttpRequest(), {}, refused));
        return;
    }
    case HttpRequest::Parse::Complete:
        socket->disconnect(this); // one request per connection
        // The disconnect above also took away the clean-up set in onNewConnection, so the deletion
        // is connected again here and the buffer is removed by hand.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_buffers.remove(socket);
        handle(socket, request);
        return;
    }
}

void DevService::handle(QTcpSocket *socket, const HttpRequest &request)
{
    const QJsonObject query = HttpRequest::formVariables(request.query);
    // Stays null for other content types, such as the raw picture of ocr.find; the body then adds
    // no variables.
    QJsonValue body = QJsonValue::Null;
    if (request.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        body = HttpRequest::formVariables(request.body);

    // Later sources replace earlier ones of the same name: first the query, then the body, then
    // the contents of xdata. With action=a in the query and action=b in the body, the action is b.
    QJsonObject variables = query;
    const QJsonObject bodyVars = body.toObject();
    for (auto it = bodyVars.begin(); it != bodyVars.end(); ++it)
        variables.insert(it.key(), it.value());

    QString unscrambleError;
    // xdata gives way to the variables inside it only when it can be unscrambled. Otherwise it
    // stays, so that the record shows what was sent, and route turns the error into an answer for
    // the REST path.
    if (m_options.crypt && variables.contains(QLatin1String("xdata"))) {
        const QString plain = Int21h::ZorSimpleDeCrypt(variables.value(QLatin1String("xdata")).toString(), {}, true);
        if (plain.isNull()) {
            unscrambleError = QStringLiteral("xdata does not unscramble");
        } else {
            variables.remove(QLatin1String("xdata"));
            const QJsonObject inner = HttpRequest::formVariables(plain.toUtf8());
            for (auto it = inner.begin(); it != inner.end(); ++it)
                variables.insert(it.key(), it.value());
        }
    }

    // Printed before an answer is chosen, so requests that are refused or made to fail are shown
    // as well.
    m_output(JSON2::stringify(QJsonObject{{QStringLiteral("method"), request.method},
                                          {QStringLiteral("path"), request.path},
                                          {QStringLiteral("query"), query},
                                          {QStringLiteral("body"), body},
                                          {QStringLiteral("variables"), variables},
                                          {QStringLiteral("headers"), request.headersObject()}},
                              true));

    Response response;
    // Simulated failures hit the next requests whatever their path, and route is not called for
    // them. With failNext at 2, the third request is the first to get a real answer. archiveAnswer
    // is passed over too, so a pending archive cut is not used up.
    if (m_options.failNext > 0) {
        --m_options.failNext;
        response = {500, "application/json;charset=utf-8",
                    JSON2::stringify(QJsonObject{{QStringLiteral("Success"), true},
                                                 {QStringLiteral("error_fatal"), false},
                                                 {QStringLiteral("error"), QStringLiteral("simulated failure")}})
                        .toUtf8()};
    } else {
        response = archiveAnswer(request, route(request, variables, unscrambleError));
    }
    response = recorded(request, variables, response);
    // The client may leave during the delay. QPointer becomes null when the socket is deleted, and
    // the answer is then dropped, although the request has already been recorded.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(m_options.delayMs, this, [target, response, rate = m_options.rateKiB] {
        if (target)
            send(target, response, rate);
    });
}

// Every request goes into the store, with the status of its answer; when
// the store cannot take it, the answer is a 500 that says so.
DevService::Response DevService::recorded(const HttpRequest &request, const QJsonObject &variables,
                                          const Response &response)
{
    // Analytics hits carry no action of their own, so the path supplies one and they can be found
    // in the store by it.
    QString action = variables.value(QLatin1String("action")).toString();
    if (action.isEmpty() && request.path == QLatin1String("collect"))
        action = QStringLiteral("collect");
    // The status alone does not decide: a refused REST action is answered with 200, and only its
    // `accepted` flag tells the store about the refusal.
    const bool accepted = response.status >= 200 && response.status < 300 && response.accepted;
    // A non-empty `stored` replaces the request's variables in the record. ocrFind uses this to
    // keep its result beside them.
    RequestStore::Entry entry{action,
                              request.method,
                              request.path,
                              JSON2::stringify(response.stored.isEmpty() ? variables : response.stored, true),
                              JSON2::stringify(request.headersObject(), true),
                              accepted,
                              response.status};
    QString storeError;
    if (m_store.record(entry, &storeError))
        return response;
    return {500, "application/json;charset=utf-8",
            JSON2::stringify(QJsonObject{{QStringLiteral("Success"), false}, {QStringLiteral("error"), storeError}})
                .toUtf8()};
}

DevService::Response DevService::route(const HttpRequest &request, const QJsonObject &variables,
                                       const QString &unscrambleError)
{
    // Read again for each request, so an edited configuration file takes effect without a restart.
    // The order of the tests below matters: fixed paths and the archive come before the static
    // folder, so a static file named "collect" is not reached.
    const Config config = readConfig();
    if (request.path == QLatin1String("xml/config.aspx"))
        return configDocument(config);
    if (request.path == QLatin1String("collect"))
        return collect(request, variables);
    // Another method on the archive's path falls through to staticFile, which answers it with 405.
    if (m_archive.isBuilt() && request.method == QLatin1String("GET") && request.path == archivePathOf(config.document))
        return {200, "application/zip", m_archive.bytes()};
    if (request.path == QLatin1String("rest") || request.path == QLatin1String("rest/")) {
        if (!unscrambleError.isEmpty())
            return serviceAnswer({{QStringLiteral("Success"), false},
                                  {QStringLiteral("error_fatal"), true},
                                  {QStringLiteral("error"), unscrambleError}});
        return restAction(request, variables, config);
    }
    return staticFile(request);
}

DevService::Response DevService::restAction(const HttpRequest &request, const QJsonObject &variables,
                                            const Config &config)
{
    const QString action = variables.value(QLatin1String("action")).toString();
    // Leaves before the sessionless checks below, which therefore do not apply to text
    // recognition; ocrFind checks the method itself.
    if (action == QLatin1String("ocr.find"))
        return ocrFind(request, variables, config);
    QString problem;
    if (action == QLatin1String("push.register"))
        problem = checkPushRegister(variables);
    else if (action == QLatin1String("user.remote.info.update"))
        problem = checkUserInfoUpdate(variables);
    else
        return serviceAnswer({{QStringLiteral("Success"), false},
                              {QStringLiteral("error_fatal"), false},
                              {QStringLiteral("error"), QStringLiteral("unknown action: ") + action}});
    // Each further check runs only while no problem is known, so the first one found is the one
    // reported. The sessionless mark must come twice, as a variable and as a header.
    if (problem.isEmpty() && variables.value(QLatin1String("sessionless")).toString() != QLatin1String("true"))
        problem = QStringLiteral("sessionless is not true");
    if (problem.isEmpty() && request.header("sessionless") != "true")
        problem = QStringLiteral("the sessionless header is not true");
    if (problem.isEmpty() && request.method != QLatin1String("POST"))
        problem = QStringLiteral("the action wants a POST");

    if (!problem.isEmpty()) {
        // The client gets a normal 200 answer whose JSON names the problem; the cleared flag makes
        // the store show the request as refused.
        Response refused = serviceAnswer({{QStringLiteral("Success"), false},
                                          {QStringLiteral("error_fatal"), true},
                                          {QStringLiteral("error"), problem}});
        refused.accepted = false;
        return refused;
    }
    return serviceAnswer({{QStringLiteral("Success"), true}, {QStringLiteral("error_fatal"), false}});
}

DevService::Response DevService::ocrFind(const HttpRequest &request, const QJsonObject &variables,
                                         const Config &config)
{
    // The text-recognition service answers plain JSON, never scrambled.
    QJsonObject stored = variables;
    // `stored` is captured by reference, so the values inserted further down are in the record as
    // long as they are inserted before the lambda is called.
    const auto answer = [&stored](int status, const QJsonObject &body) {
        return Response{status, "application/json;charset=utf-8", JSON2::stringify(body).toUtf8(), true, stored};
    };
    QString problem;
    QImage image;
    // The picture is decoded only when the method and tipo are right. The request body is the PNG
    // itself, not a form.
    if (request.method != QLatin1String("POST"))
        problem = QStringLiteral("the action wants a POST");
    else if (variables.value(QLatin1String("tipo")).toString() != QLatin1String("png"))
        problem = QStringLiteral("tipo must be png");
    else if (!image.loadFromData(request.body, "PNG"))
        problem = QStringLiteral("the body is not a PNG picture");

    QString text;
    int confidence = 0;
    if (problem.isEmpty())
        text = m_ocr.read(image, &confidence, &problem);
    const AlbumCodeRanges ranges(config.document);
    // A text outside the configured ranges, or not of the code form, is still answered with 200,
    // but with exact false, so the caller can tell a reading from a valid code.
    const bool exact = problem.isEmpty() && ranges.contains(text);

    stored.insert(QStringLiteral("bytes"), double(request.body.size()));
    // A null text is stored as JSON null, an empty one as an empty string.
    stored.insert(QStringLiteral("codice"), text.isNull() ? QJsonValue() : QJsonValue(text));
    stored.insert(QStringLiteral("exact"), exact);
    stored.insert(QStringLiteral("confidence"), confidence);
    if (!problem.isEmpty())
        return answer(400, {{QStringLiteral("error"), problem}});
    // Nothing read is no code: the answer then has no codice.
    if (text.isEmpty())
        return answer(200, {{QStringLiteral("error"), QStringLiteral("no text found")}, {QStringLiteral("exact"), false}});
    return answer(200, {{QStringLiteral("codice"), text}, {QStringLiteral("exact"), exact}});
}

DevService::Response DevService::serviceAnswer(const QJsonObject &answer) const
{
    QString text = JSON2::stringify(answer);
    // The whole JSON answer is scrambled and becomes the single member xdata, the counterpart of
    // what handle unpacks from a request.
    if (m_options.crypt)
        text = JSON2::stringify(QJsonObject{{QStringLiteral("xdata"), Int21h::ZorSimpleCrypt(text, {}, true)}});
    return {200, "application/json;charset=utf-8", text.toUtf8()};
}

namespace {
// A ZipUrl without a scheme is a path on this service.
bool isRelativeAddress(const QString &address)
{
    // "/content.zip" and "content.zip" are relative, an address that starts with a scheme is not.
    // An empty address is not relative either, so an empty ZipUrl is left as it stands.
    return !address.isEmpty() && QUrl(address).scheme().isEmpty();
}
} // namespace

DevService::Config DevService::readConfig() const
{
    Config config;
    QFile file(m_options.configFile);
    // A file that cannot be opened and one that does not parse are kept apart by `found` and
    // `json`, since configDocument answers the first with 404 and the second with 500.
    if (!file.open(QIODevice::ReadOnly))
        return config;
    config.found = true;
    config.bytes = file.readAll();
    // JSON that is valid but not an object gives an empty document.
    config.document = JSON2::parseUtf8(config.bytes, &config.json).toObject();
    return config;
}

DevService::Response DevService::configDocument(const Config &config) const
{
    if (!config.found)
        return {404, "text/plain;charset=utf-8", "no configuration document"};
    if (!config.json)
        return {500, "text/plain;charset=utf-8", "the configuration document is not JSON"};
    const QString zipUrl = config.document.value(QLatin1String("ZipUrl")).toString();
    // When ZipUrl is not a path on this service, the file's own bytes are sent, so its formatting
    // stays and no archive members are added.
    if (!isRelativeAddress(zipUrl))
        return {200, "application/json;charset=utf-8", config.bytes};
    QJsonObject answered = config.document;
    // A ZipUrl of "/content.zip" becomes an absolute address on the current port that ends in
    // "content.zip?v=" and the archive's MD5. Changed content thus gets a new address while the
    // path that route compares stays the same. Without an archive the member is emptied.
    answered.insert(QStringLiteral("ZipUrl"),
                    m_archive.isBuilt() ? QStringLiteral("http://127.0.0.1:%1/%2?v=%3")
                                              .arg(port())
                                              .arg(archivePathOf(config.document), m_archive.md5())
                                        : QStringLiteral(""));
    // The version is the same MD5, so it differs whenever the packed bytes give another digest.
    if (m_archive.isBuilt())
        answered.insert(QStringLiteral("UpdateDATAVersion"), m_archive.md5());
    m_archive.addSignature(answered);
    return {200, "application/json;charset=utf-8", JSON2::stringify(answered).toUtf8()};
}

QString DevService::archivePathOf(const QJsonObject &config)
{
    const QString zipUrl = config.value(QLatin1String("ZipUrl")).toString();
    if (!isRelativeAddress(zipUrl))
        return {};
    // Request paths are compared without a leading slash, so it is removed here: "/content.zip"
    // gives "content.zip". Taking only the path also drops a query written in ZipUrl.
    QString path = QUrl(zipUrl).path();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

// An analytics hit of the Measurement Protocol: kept with the other requests
// under the action "collect", accepted when it names version 1, a tracking
// id, a client id and a hit type.
DevService::Response DevService::collect(const HttpRequest &request, const QJsonObject &variables)
{
    QString problem;
    if (request.method != QLatin1String("POST"))
        problem = QStringLiteral("a hit wants a POST");
    else if (variables.value(QLatin1String("v")).toString() != QLatin1String("1"))
        problem = QStringLiteral("v is not 1");
    // An empty value counts as missing. The loop keeps an earlier problem, so a hit with several
    // faults reports the first one.
    for (const char *name : {"tid", "cid", "t"})
        if (problem.isEmpty() && variables.value(QLatin1String(name)).toString().isEmpty())
            problem = QLatin1String(name) + QStringLiteral(" is missing");
    if (!problem.isEmpty())
        return {400, "text/plain;charset=utf-8", problem.toUtf8()};
    return {200, "text/plain;charset=utf-8", {}};
}

DevService::Response DevService::staticFile(const HttpRequest &request)
{
    if (request.method != QLatin1String("GET"))
        return {405, "text/plain;charset=utf-8", "only GET serves files"};
    if (m_options.staticDir.isEmpty())
        return {404, "text/plain;charset=utf-8", "not found"};
    // canonicalFilePath resolves links and "..", and gives an empty text for what does not exist.
    // The slash added to the root in the test below keeps a neighbour out: with the root
    // "/srv/www", the file "/srv/www2/a" does not match.
    const QString root = QFileInfo(m_options.staticDir).canonicalFilePath();
    const QString file = QFileInfo(QDir(root).filePath(request.path)).canonicalFilePath();
    // Only regular files inside the static folder, whatever the path says.
    if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return {404, "text/plain;charset=utf-8", "not found"};
    // Large archives are asked for many times (ranges): read and hashed once.
    const QFileInfo info(file);
    // operator[] makes an empty entry on first use, whose unset time differs from the file's, so a
    // new file is read at once. After that, a changed size or modification time causes a new read.
    StaticFile &cached = m_staticFiles[file];
    if (cached.size != info.size() || cached.modified != info.lastModified()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {404, "text/plain;charset=utf-8", "not found"};
        cached = {info.lastModified(), info.size(), f.readAll(), {}};
        // The quotes are part of an HTTP entity tag. archiveAnswer builds its own tag in the same
        // form.
        cached.etag = '"' + QCryptographicHash::hash(cached.bytes, QCryptographicHash::Md5).toHex() + '"';
    }
    Response response{200, contentTypeFor(file), cached.bytes};
    response.etag = cached.etag;
    return response;
}

DevService::Response DevService::archiveAnswer(const HttpRequest &request, Response response)
{
    // Applies to the packed archive and to static zip files alike; errors and other types pass
    // through unchanged.
    if (response.status != 200 || response.contentType != "application/zip")
        return response;
    // Static files bring the tag kept in their cache entry; the packed archive has none, so its
    // tag is computed from the body here.
    const QByteArray etag = !response.etag.isEmpty()
                                ? response.etag
                                : '"' + QCryptographicHash::hash(response.body, QCryptographicHash::Md5).toHex() + '"';
    response.headers.append(qMakePair(QByteArray("ETag"), etag));
    // The result may be the whole body, a part of it or an error, so status, type and body are all
    // taken over from it. If-Range is judged against the same tag that the client receives.
    RangeAnswer ranged = RangeAnswer::answer(request.header("Range"), request.header("If-Range").trimmed(), etag,
                                             response.contentType, response.body, m_options.ranges);
    response.status = ranged.status;
    response.contentType = ranged.contentType;
    response.body = ranged.body;
    response.headers += ranged.headers;
    // The cut is meant for one archive answer: -1 marks it as spent, and the next request gets its
    // bytes in full. It counts from the start of the body that is left after the range was
    // applied.
    if (m_options.cutArchive >= 0) {
        response.cutAfter = m_options.cutArchive;
        m_options.cutArchive = -1;
    }
    return response;
}

void DevService::send(QTcpSocket *socket, const Response &response, int rateKiB)
{
    // The length is that of the full body, before the cut below.
    QByteArray head = statusLine(response.status) + "Content-Type: " + response.contentType
                      + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    // A cut answer ends early although the head promised the whole body: the
    // client sees a cut transfer.
    const QByteArray body = response.cutAfter >= 0 && response.cutAfter < response.body.size()
                                ? response.body.left(response.cutAfter)
                                : response.body;
    if (rateKiB <= 0) {
        // disconnectFromHost lets the bytes already written go out before it closes the
        // connection.
        socket->write(head + body);
        socket->disconnectFromHost();
        return;
    }
    // A slow line: a hundredth of the rate at once and every 10 ms after,
    // so that a short answer takes about as long as its bytes need.
    const qsizetype step = std::max<qsizetype>(1, qsizetype(rateKiB) * 1024 / 100);
    socket->write(head + body.left(step));
    if (body.size() <= step) {
        socket->disconnectFromHost();
        return;
    }
    // The timer is a child of the socket, so it ends with it when the client leaves before the
    // last step.
    auto *pace = new QTimer(socket);
    // `sent` starts at one step because that much went out with the head. With 1200 bytes and a
    // step of 512, the timer sends 512 and then the last 176; `sent` goes from 512 to 1024 to
    // 1536, which is past the end and stops it.
    QObject::connect(pace, &QTimer::timeout, socket, [socket, pace, body, step, sent = step]() mutable {
        socket->write(body.mid(sent, step));
        sent += step;
        if (sent >= body.size()) {
            pace->stop();
            socket->disconnectFromHost();
        }
    });
    pace->start(10);
}
