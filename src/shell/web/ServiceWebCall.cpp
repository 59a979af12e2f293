/*
 * Wraps WebCall's sends and JSON reading with a merge of variables and an optional scrambling
 * step. Both send methods go through sendJson, and ResponseAsJSON undoes the scrambling on the way
 * back. Both directions read encripted() at the time of the call, so the level has to stay the
 * same between a send and the reading of its answer.
 */
#include "web/ServiceWebCall.h"

#include "Globals.h"
#include "Int21h.h"

namespace {
const QString kSessionless = QStringLiteral("sessionless");
const QString kXdata = QStringLiteral("xdata");
} // namespace

ServiceWebCall::ServiceWebCall(const QString &url, const QJsonObject &getVars, bool encripted, QObject *parent)
    : WebCall(url, getVars, parent)
{
    const int level = Globals::Application_SecureChannel;
    setEncripted(level > 0 && encripted ? level : 0);
}

bool ServiceWebCall::equalsTrue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() == 1;
    case QJsonValue::String:
        return value.toString() == QLatin1String("1");
    default:
        return false;
    }
}

void ServiceWebCall::doGetJsonCall(const std::optional<QJsonObject> &args, const QVariant &eventData)
{
    sendJson(false, args, eventData);
}

void ServiceWebCall::doPostJsonCall(const std::optional<QJsonObject> &args, const QVariant &eventData)
{
    sendJson(true, args, eventData);
}

void ServiceWebCall::sendJson(bool post, const std::optional<QJsonObject> &args, const QVariant &eventData)
{
    QJsonObject merged = m_baseData;
    // Given arguments replace the defaults as a whole, even when empty. On an equal key they win
    // over the base data: base a=1, b=2 with argument b=3 sends a=1, b=3.
    const QJsonObject &own = args ? *args : m_defaultArgs;
    for (auto it = own.begin(); it != own.end(); ++it)
        merged.insert(it.key(), it.value());

    // The headers may still carry the flag from an earlier send, so it is removed when not wanted.
    // It is read from merged, before the variables are scrambled.
    auto h = headers();
    if (equalsTrue(merged.value(kSessionless)))
        h.insert(kSessionless, QStringLiteral("true"));
    else
        h.remove(kSessionless);
    setHeaders(h);

    QJsonObject variables = merged;
    if (encripted() > 0)
        variables = QJsonObject{{kXdata, Int21h::ZorSimpleCrypt(variablesText(merged), QString(), true)}};
    if (post)
        doPostVariables(variables, RESPONSE_TYPE_JSON, eventData);
    else
        doGet(variables, RESPONSE_TYPE_JSON, eventData);
}

QJsonValue ServiceWebCall::ResponseAsJSON() const
{
    const QJsonValue plain = WebCall::ResponseAsJSON();
    if (encripted() <= 0 || !Success())
        return plain;
    const QJsonValue xdata = plain.toObject().value(kXdata);
    // A body that is no object also ends here, as toObject() then gives an empty object.
    if (!xdata.isString())
        return QJsonValue::Null;
    const QString text = Int21h::ZorSimpleDeCrypt(xdata.toString(), QString(), true);
    if (text.isNull())
        return QJsonValue::Null;
    return Int21h::jsonDecode(text);
}
