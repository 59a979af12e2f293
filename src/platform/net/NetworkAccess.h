#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;
class QNetworkReply;

namespace platform {

// The process-wide HTTP client. Every transfer of the application goes
// through one QNetworkAccessManager living on the event thread; it is made
// on first use and goes away with the application object.
class NetworkAccess {
public:
    // Idle time-out of requests that set none of their own: a transfer that
    // receives nothing for this long is abandoned.
    static constexpr int DEFAULT_IDLE_TIMEOUT = 30000;

    static QNetworkAccessManager &manager();

    // Starts `method` of `request` with `body` (none: no body). The request
    // asks for an unencoded body, so that its length can be checked against
    // Content-Length. Over HTTP the body (an empty one when there is none,
    // announced as a Content-Length of 0) is sent as a OneShotBody, so that
    // the client never sends a request a second time by itself.
    static QNetworkReply *send(QNetworkRequest request, const QByteArray &method,
                               const std::optional<QByteArray> &body = std::nullopt);
    // Starts a GET of `request` whose answer is read as it arrives, within
    // the reply's read buffer. Unlike send(), it goes without a body device,
    // for which the client would hold the whole answer in memory; so the
    // client may send it once more by itself when its connection drops
    // before any of the answer came, which a download can bear.
    static QNetworkReply *stream(QNetworkRequest request);

    // Whether the finished reply brought a complete HTTP answer, whatever its
    // status (a 404 with its body counts); false for transport failures such
    // as a refused or dropped connection, a time-out or a security error.
    // `bodyBytes` is what the caller read of the body, as it came (in its
    // content coding, if any): a body shorter than its Content-Length was cut
    // off, even when the client reports no error. A body in a content coding
    // is whole only when its BodyDecoder says so as well.
    static bool completed(const QNetworkReply &reply, qint64 bodyBytes);
    // The body of the finished reply from the bytes read of it, `raw`, with
    // a content coding the server applied undone (see BodyDecoder); none when
    // the answer is not complete or not whole, with the reason in `why`.
    static std::optional<QByteArray> wholeBody(const QNetworkReply &reply, const QByteArray &raw,
                                               QString *why = nullptr);

    // Why the finished reply failed, in words for the log; never the address,
    // which the client's own texts quote.
    static QString failure(const QNetworkReply &reply);

    // Lets go of `reply`: nothing more of it reaches `receiver`, a transfer
    // still running is aborted, and the reply is deleted later (it may be the
    // sender of the signal being handled). A null reply is ignored.
    static void discard(QNetworkReply *reply, QObject *receiver);
};

} // namespace platform
