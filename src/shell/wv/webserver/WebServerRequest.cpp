#include "wv/webserver/WebServerRequest.h"

#include "Int21h.h"

#include <QByteArrayView>

WebServerRequest::WebServerRequest(const QByteArray &request, Replier replier) : m_replier(std::move(replier))
{
    const QByteArray requestLine = request.left(request.indexOf('\n'));
    m_method = requestLine.left(requestLine.indexOf(' ')).trimmed();

    // From the fifth character to the one before "HTTP/"; without "HTTP/"
    // the ends swap and the first four characters are taken. Only that
    // much of the request is decoded: its first "HTTP/", or else its
    // first four characters, lie within these bytes.
    const qsizetype http = request.indexOf(QByteArrayView("HTTP/"));
    const QString text = QString::fromUtf8(request.left(qMax<qsizetype>(http < 0 ? 0 : http + 5, 16)));
    qsizetype from = qMin<qsizetype>(4, text.size());
    qsizetype to = qBound<qsizetype>(0, text.indexOf(QLatin1String("HTTP/")) - 1, text.size());
    if (from > to)
        std::swap(from, to);
    m_path = Int21h::trim(text.mid(from, to - from));

    const qsizetype bodyAt = blankLine(request).first;
    m_body = bodyAt < 0 ? request : request.mid(bodyAt);
}

void WebServerRequest::reply(Answer answer, const QJsonValue &response) const
{
    if (m_replier)
        m_replier(answer, response);
}

std::pair<qsizetype, qsizetype> WebServerRequest::blankLine(const QByteArray &request)
{
    const qsizetype crlf = request.indexOf(QByteArrayView("\r\n\r\n"));
    if (crlf >= 0)
        return {crlf, 4};
    return {request.indexOf(QByteArrayView("\n\n")), 2};
}
