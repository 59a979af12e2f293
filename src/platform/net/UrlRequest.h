#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// A prepared request for a UrlTransfer: the address, the method, and for
// methods with a body its content type and bytes (a null body sends none).
struct UrlRequest {
    QString url;
    QString method = QStringLiteral("GET");
    QString contentType;
    QByteArray data;
    QList<QPair<QByteArray, QByteArray>> headers;
};

} // namespace platform
