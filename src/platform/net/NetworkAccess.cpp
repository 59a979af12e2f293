#include "platform/net/NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace platform {

QNetworkAccessManager &NetworkAccess::manager()
{
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        instance->setTransferTimeout(DEFAULT_IDLE_TIMEOUT);
    }
    return *instance;
}

bool NetworkAccess::completed(const QNetworkReply &reply, qint64 bodyBytes)
{
    const bool http = reply.url().scheme().startsWith(QLatin1String("http"));
    if (!http)
        return reply.error() == QNetworkReply::NoError;
    const QVariant statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusCode.isValid())
        return false;
    // Answers to HEAD and 1xx, 204 and 304 answers have no body, whatever the
    // length says; the client decodes compressed bodies, so only plain ones
    // are measured.
    const int status = statusCode.toInt();
    const bool bodyless = reply.operation() == QNetworkAccessManager::HeadOperation || status < 200 || status == 204
                          || status == 304;
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    bool hasLength = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&hasLength);
    if (!bodyless && hasLength && (encoding.isEmpty() || encoding == "identity") && bodyBytes < length)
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

void NetworkAccess::discard(QNetworkReply *reply, QObject *receiver)
{
    if (!reply)
        return;
    QObject::disconnect(reply, nullptr, receiver, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

} // namespace platform
