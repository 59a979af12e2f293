#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <variant>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A scripted HTTP answer: status line and headers, then body chunks, pauses,
// a stall or a dropped connection, played in order. The head goes out with
// the first chunk (or at the end), so a stall or drop before any chunk
// leaves the client without an answer.
class HttpAnswer {
public:
    explicit HttpAnswer(int status = 200);

    HttpAnswer &header(const QByteArray &name, const QByteArray &value);
    // A piece of the body, sent when the steps before it are done.
    HttpAnswer &chunk(const QByteArray &bytes);
    // Waits `ms` before the next step (a timer; the server keeps serving).
    HttpAnswer &pause(int ms);
    // Sends nothing more until the server is told to resume the path; the
    // connection stays open.
    HttpAnswer &stall();
    // Closes the connection at once, after what was sent so far.
    HttpAnswer &drop();
    // The Content-Length sent; by default the sum of the chunks. A negative
    // length sends none and closes the connection after the body.
    HttpAnswer &contentLength(qint64 length);

    // A whole answer with `body` in one chunk.
    static HttpAnswer body(const QByteArray &body, int status = 200,
                           const QByteArray &contentType = "text/plain");
    static HttpAnswer redirect(const QByteArray &location, int status = 302);

private:
    friend class TestHttpServer;
    struct Pause { int ms; };
    struct Stall {};
    struct Drop {};
    using Step = std::variant<QByteArray, Pause, Stall, Drop>;

    QByteArray head() const;

    int m_status;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QList<Step> m_steps;
    qint64 m_length = 0;
    bool m_lengthSet = false;
};

// A request as the server received it.
struct HttpRequestRecord {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // without the query
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;

    // The first header of that name, case-insensitive; null when absent.
    QByteArray header(const QByteArray &name) const;
};

// An HTTP/1.1 server on 127.0.0.1 (a free port) that plays scripted answers
// and records the requests it received.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    TestHttpServer();
    ~TestHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString &path) const;

    // Adds an answer for requests to `path` (the query is ignored). Answers
    // are used in the order added; the last one then repeats. Paths without
    // an answer get a 404.
    void answer(const QByteArray &path, const HttpAnswer &answer);

    // Every answer to `path` that is stalled now goes on with its steps
    // after the stall.
    void resume(const QByteArray &path);

    const QList<HttpRequestRecord> &requests() const { return m_requests; }
    int count(const QByteArray &path) const;

private:
    struct Connection;
    void onConnection();
    void serve(QTcpSocket *socket);
    void play(QTcpSocket *socket, const HttpAnswer &answer, int step);

    QTcpServer *m_server;
    QHash<QByteArray, QList<HttpAnswer>> m_answers;
    QList<HttpRequestRecord> m_requests;
    QHash<QTcpSocket *, Connection *> m_connections;
};

} // namespace testsupport
