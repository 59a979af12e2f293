#include "platform/net/NetworkAccess.h"

#include "platform/net/BodyDecoder.h"
#include "platform/net/OneShotBody.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QMetaEnum>
#include <QPointer>

namespace platform {

namespace {
// With an Accept-Encoding of its own the client leaves the body as it came
// and keeps its Content-Length.
const QByteArray IDENTITY = QByteArrayLiteral("identity");

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
} // namespace

QNetworkAccessManager &NetworkAccess::manager()
{
    // The manager belongs to the application object and is deleted with it; the QPointer then
    // turns null, so a later call makes a new one instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        instance->setTransferTimeout(DEFAULT_IDLE_TIMEOUT);
    }
    return *instance;
}

QNetworkReply *NetworkAccess::stream(QNetworkRequest request)
{
    request.setRawHeader("Accept-Encoding", IDENTITY);
    return manager().get(request);
}

QNetworkReply *NetworkAccess::send(QNetworkRequest request, const QByteArray &method,
                                  const std::optional<QByteArray> &body)
{
    request.setRawHeader("Accept-Encoding", IDENTITY);
    // The client sends a request again by itself when its connection drops
    // before the answer, unless it cannot rewind the body: over HTTP every
    // request goes with a OneShotBody, an empty one when it has no body.
    if (!body && !isHttp(request.url())) {
        if (method == "GET")
            return manager().get(request);
        return manager().sendCustomRequest(request, method);
    }
    const QByteArray bytes = body.value_or(QByteArray());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    auto *device = new OneShotBody(bytes);
    QNetworkReply *reply = manager().sendCustomRequest(request, method, device);
    device->setParent(reply);
    // A 307 or 308 answer has the client send the same request, body
    // included, to the new address: that one rewind is allowed. Its head
    // reaches this thread before the client asks to rewind.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, device, [reply, device] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 307 || status == 308)
            device->allowRewind();
    });
    return reply;
}

bool NetworkAccess::completed(const QNetworkReply &reply, qint64 bodyBytes)
{
    if (!isHttp(reply.url()))
        return reply.error() == QNetworkReply::NoError;
    const QVariant statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusCode.isValid())
        return false;
    // Answers to HEAD and 1xx, 204 and 304 answers have no body, whatever the
    // length says.
    const int status = statusCode.toInt();
    const bool bodyless = reply.operation() == QNetworkAccessManager::HeadOperation || status < 200 || status == 204
                          || status == 304;
    bool hasLength = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&hasLength);
    if (!bodyless && hasLength && bodyBytes < length)
        return false;
    switch (reply.error()) {
    case QNetworkReply::NoError:
    // The errors Qt derives from an HTTP status: the answer itself arrived.
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

std::optional<QByteArray> NetworkAccess::wholeBody(const QNetworkReply &reply, const QByteArray &raw, QString *why)
{
    if (!completed(reply, raw.size())) {
        if (why)
            *why = failure(reply);
        return std::nullopt;
    }
    return BodyDecoder::decodeWhole(reply.rawHeader("Content-Encoding"), raw, why);
}

QString NetworkAccess::failure(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return QStringLiteral("the body is incomplete");
    case QNetworkReply::ContentReSendError:
        // A body is never rewound to send it again (see send()).
        return QStringLiteral("the connection dropped before the answer; the request is not sent again");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the connection was closed before the whole answer");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the host was not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("no data within the idle time-out");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("the address is not one this client fetches");
    default:
        // The error's name only.
        return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error()));
    }
}

void NetworkAccess::discard(QNetworkReply *reply, QObject *receiver)
{
    if (!reply)
        return;
    QObject::disconnect(reply, nullptr, receiver, nullptr);
    // Only a transfer over HTTP has a connection to stop. Other replies do
    // their work in one step; one for an address of no known scheme reports
    // its failure on its first loop turn, and aborting it first would have it
    // report a second error.
    if (reply->isRunning() && isHttp(reply->url())) {
        // The client may be about to send the request again, its connection
        // having dropped as the abort came: refusing to rewind the body then
        // would have it report a second error after the abort's. Nothing
        // more goes out for an aborted reply.
        if (auto *body = reply->findChild<OneShotBody *>(QString(), Qt::FindDirectChildrenOnly))
            body->allowRewinds();
        reply->abort();
    }
    reply->deleteLater();
}

} // namespace platform
