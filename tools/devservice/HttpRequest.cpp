/*
 * Turns the bytes gathered from a connection into requests, one per call, and words the status
 * line of an answer. take() removes nothing from the caller's buffer until head and body are both
 * there, so after Incomplete the caller appends what arrives next and calls again. A Bad result
 * leaves the buffer and `out` untouched as well.
 */
#include "HttpRequest.h"

#include <QUrl>

namespace {
QString formDecode(QByteArray part)
{
    // Must come before the percent decoding, or an encoded plus would turn into a space too:
    // "a%2Bb+c" gives "a+b c".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}
} // namespace

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

HttpRequest::Parse HttpRequest::take(QByteArray &buffer, HttpRequest &out, QString *error, qsizetype maxBody)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Bounds what is held while the end of the head has not come: 65536 bytes still wait,
        // 65537 are refused.
        if (buffer.size() > 64 * 1024) {
            *error = QStringLiteral("request head too long");
            return Parse::Bad;
        }
        return Parse::Incomplete;
    }
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off here and in the
    // header loop.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        *error = QStringLiteral("bad request line");
        return Parse::Bad;
    }
    HttpRequest r;
    r.method = QString::fromLatin1(requestLine[0]);
    r.target = requestLine[1];
    QByteArray target = r.target;
    // The query is cut off before the path is decoded, so an encoded "%3F" stays part of the path.
    if (const qsizetype q = target.indexOf('?'); q >= 0) {
        r.query = target.mid(q + 1);
        target.truncate(q);
    }
    r.path = QUrl::fromPercentEncoding(target);
    while (r.path.startsWith(QLatin1Char('/')))
        r.path.remove(0, 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Refuses a line with no colon or with an empty name. Only the first colon divides, so
        // "Host: a:80" keeps "a:80" as its value.
        if (colon <= 0) {
            *error = QStringLiteral("bad header line");
            return Parse::Bad;
        }
        r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (!r.header("Transfer-Encoding").isNull()) {
        *error = QStringLiteral("chunked bodies are not supported");
        return Parse::Bad;
    }
    qsizetype length = 0;
    if (const QByteArray cl = r.header("Content-Length"); !cl.isNull()) {
        bool ok = false;
        length = cl.toLongLong(&ok);
        if (!ok || length < 0 || length > maxBody) {
            *error = QStringLiteral("bad or too large Content-Length");
            return Parse::Bad;
        }
    }
    // The 4 is the blank line's "\r\n\r\n": with headEnd 50 and a body of 10, 64 bytes are needed.
    // Bytes beyond that stay in the buffer for the next call.
    if (buffer.size() < headEnd + 4 + length)
        return Parse::Incomplete;
    r.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    out = r;
    return Parse::Complete;
}

QJsonObject HttpRequest::formVariables(const QByteArray &text)
{
    QJsonObject vars;
    for (const QByteArray &pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            vars.insert(formDecode(pair), QStringLiteral(""));
        else
            vars.insert(formDecode(pair.left(eq)), formDecode(pair.mid(eq + 1)));
    }
    return vars;
}

QByteArray HttpRequest::headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Of names repeated in the same spelling the last value stays, whereas header() returns the first;
// spellings that differ in case become separate keys.
QJsonObject HttpRequest::headersObject() const
{
    QJsonObject obj;
    for (const auto &h : headers)
        obj.insert(QString::fromLatin1(h.first), QString::fromUtf8(h.second));
    return obj;
}
