/*
 * Turns a notification's JSON text into a message with plain text fields, choosing between two
 * payload layouts by which top-level member is present.
 */
#include "azure/push/AzurePushMessage.h"

#include "Int21h.h"

#include <QJsonObject>

namespace {
// A member as text: strings as they are, numbers and booleans in their JSON
// form, anything else "".
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble() || v.isBool())
        return Int21h::jsonEncode(v, true);
    return QStringLiteral("");
}
} // namespace

AzurePushMessage AzurePushMessage::fromPayload(const QString &applicationState, bool startup, const QString &payload)
{
    AzurePushMessage m;
    m.applicationState = applicationState.isNull() ? QStringLiteral("") : applicationState;
    m.startup = startup;
    // Text that holds no JSON object becomes an empty object, so the result carries just the state
    // and the startup flag.
    const QJsonObject obj = Int21h::jsonDecode(payload).toObject();
    QJsonObject alert;
    // The presence of "aps" alone decides, even if "notification" is there too. An alert that is
    // no object reads as empty: title and body become "", while `data` is still taken.
    if (obj.contains(QLatin1String("aps")))
        alert = obj.value(QLatin1String("aps")).toObject().value(QLatin1String("alert")).toObject();
    else if (obj.contains(QLatin1String("notification")))
        alert = obj.value(QLatin1String("notification")).toObject();
    else
        return m;
    m.title = textOf(alert.value(QLatin1String("title")));
    m.body = textOf(alert.value(QLatin1String("body")));
    const QJsonValue data = obj.value(QLatin1String("data"));
    // A missing member and an explicit null thus look the same to the reader.
    m.data = data.isUndefined() ? QJsonValue(QJsonValue::Null) : data;
    return m;
}
