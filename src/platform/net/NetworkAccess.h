#pragma once

#include <QtGlobal>

class QNetworkAccessManager;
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

    // Whether the finished reply brought a complete HTTP answer, whatever its
    // status (a 404 with its body counts); false for transport failures such
    // as a refused or dropped connection, a time-out or a security error.
    // `bodyBytes` is what the caller read of the body: a body shorter than its
    // Content-Length was cut off, even when the client reports no error.
    static bool completed(const QNetworkReply &reply, qint64 bodyBytes);

    // Lets go of `reply`: nothing more of it reaches `receiver`, a transfer
    // still running is aborted, and the reply is deleted later (it may be the
    // sender of the signal being handled). A null reply is ignored.
    static void discard(QNetworkReply *reply, QObject *receiver);
};

} // namespace platform
