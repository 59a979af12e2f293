#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The reason phrase of an HTTP status ("Status" for those not listed).
QByteArray reasonPhrase(int status);
// "HTTP/1.1 <status> <reason>\r\n".
QByteArray statusLine(int status);

// One HTTP/1.1 request read from a connection's bytes.
class HttpRequest {
public:
    enum class Parse { Incomplete, Complete, Bad };

    // Takes one whole request off the front of `buffer`. Bodies need a
    // Content-Length (no chunked bodies) of at most `maxBody` bytes.
    static Parse take(QByteArray &buffer, HttpRequest &out, QString *error, qsizetype maxBody = 16 << 20);
    // The variables of an application/x-www-form-urlencoded text ("+" is a
    // space); the last of repeated names wins.
    static QJsonObject formVariables(const QByteArray &text);

    // The first header of that name, compared without case; null bytes when none.
    QByteArray header(const QByteArray &name) const { return headerOf(headers, name); }
    static QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name);
    QJsonObject headersObject() const;

    QString method;
    QByteArray target; // path and query as sent
    QString path;      // decoded, without the leading "/" and the query
    QByteArray query;  // raw, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};
