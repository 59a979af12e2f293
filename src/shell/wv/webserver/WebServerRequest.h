#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>

// One request of the local service server as its connection framed it, and
// the way to answer it. The connection reads the request once; the server
// works on this.
class WebServerRequest {
public:
    enum class Answer { Success, NotFound, Failure };
    // Writes the reply and closes the connection; the first call counts.
    using Replier = std::function<void(Answer answer, const QJsonValue &response)>;

    // Frames `request`, the bytes of a whole request: its method, its path
    // text and its body.
    WebServerRequest(const QByteArray &request, Replier replier);

    // The first word of the request line; empty when there is none.
    const QByteArray &method() const { return m_method; }
    // The text from the request's fifth character up to the one before the
    // first "HTTP/", trimmed, whatever the method: "GET /a/b HTTP/1.1" and
    // "POST /a/b HTTP/1.1" alike give "/a/b". A text without "HTTP/" gives
    // its first four characters.
    const QString &path() const { return m_path; }
    // The bytes from the head's blank line on (see blankLine), or the whole
    // request without one; untrimmed, undecoded.
    const QByteArray &body() const { return m_body; }

    void reply(Answer answer, const QJsonValue &response = QJsonValue()) const;

    // Where the head of a request ends: the first "\r\n\r\n", or else the
    // first "\n\n". The position of that blank line and its length; a
    // position of -1 when there is neither.
    static std::pair<qsizetype, qsizetype> blankLine(const QByteArray &request);

private:
    QByteArray m_method;
    QString m_path;
    QByteArray m_body;
    Replier m_replier;
};
