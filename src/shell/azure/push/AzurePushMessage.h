#pragma once

#include <QJsonValue>
#include <QString>

// One incoming push notification, read from the platform's payload.
class AzurePushMessage {
public:
    AzurePushMessage() = default;
    // Reads the iOS form ("aps.alert.title/body") or, failing that, the
    // Android form ("notification.title/body"), with `data` from the payload's
    // member "data". Anything else leaves the defaults; never fails.
    static AzurePushMessage fromPayload(const QString &applicationState, bool startup, const QString &payload);

    QString applicationState = QStringLiteral("");
    bool startup = false;
    QString title = QStringLiteral("");
    QString body = QStringLiteral("");
    QJsonValue data = QJsonValue::Null;
};
