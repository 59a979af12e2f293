/*
 * Sends one blocking POST, with an event loop running while it waits.
 */
#include "support/HttpClient.h"

#include "support/LoopHelpers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace testsupport {

int postStatus(const QString &url, const QByteArray &body)
{
    QNetworkAccessManager nam;
    QNetworkRequest rq{QUrl(url)};
    rq.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = nam.post(rq, body);
    waitUntil([&] { return reply->isFinished(); }, 10000);
    // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0; a
    // 404 still comes back as 404.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace testsupport
