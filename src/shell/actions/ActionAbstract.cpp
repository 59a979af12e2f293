#include "actions/ActionAbstract.h"

#include "Common.h"
#include "Int21h.h"
#include "actions/EventActionResponse.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {
const QString kId = QStringLiteral("ActionId");
const QString kName = QStringLiteral("ActionName");
const QString kFlags = QStringLiteral("ActionFlags");
const QString kMax = QStringLiteral("ActionMaxTentativi");
const QString kArgs = QStringLiteral("ActionArgs");
const QString kType = QStringLiteral("ActionType");
const QString kExpiration = QStringLiteral("ActionExpirationTime");
const QString kUrl = QStringLiteral("ActionWebUrl");
const QString kMethod = QStringLiteral("ActionWebMethod");
const QString kTimeout = QStringLiteral("ActionCallTimeout");

QJsonValue textValue(const QString &s)
{
    return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isNull() || v.isUndefined())
        return {};
    return Int21h::jsonEncode(v, true);
}

double numberOf(const QJsonValue &v, double absent)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? d : absent;
    }
    return absent;
}

qint64 integerOf(const QJsonValue &v)
{
    const double d = numberOf(v, 0);
    return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
}
} // namespace

ActionAbstract::ActionAbstract(QObject *parent) : platform::EventDispatcher(parent), m_ActionId(Int21h::NewGuid()) {}

bool ActionAbstract::expired() const
{
    return m_ActionExpirationTime != -1 && double(QDateTime::currentMSecsSinceEpoch()) > m_ActionExpirationTime;
}

void ActionAbstract::exec(const QString &dialogFlags)
{
    m_dialogFlags = dialogFlags;
}

void ActionAbstract::execDetached(const QString &dialogFlags)
{
    // The done event comes from inside the action: delete it later.
    addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, [this](platform::Event &) { deleteLater(); });
    exec(dialogFlags);
}

void ActionAbstract::reset()
{
    m_tentativi = 0;
    m_responseStatus = 0;
    m_completed = false;
    m_responseData = QJsonValue::Null;
    m_fatal = false;
}

void ActionAbstract::evaluteDialog()
{
    if (m_responseStatus > 0 || m_dialogFlags.isNull())
        return;
    const bool raise = m_dialogFlags == DLG_FOR_ANY_FAIL || (m_dialogFlags == DLG_FOR_FATAL_ERROR && fatalError())
                       || (m_dialogFlags == DLG_FOR_NETWORK_FAIL && m_responseStatus == 0);
    if (raise)
        Common::showNetworkErrorDialog(this);
}

QString ActionAbstract::toJson() const
{
    QJsonObject o;
    o.insert(kId, textValue(ActionId()));
    o.insert(kName, textValue(ActionName()));
    o.insert(kFlags, double(ActionFlags()));
    o.insert(kMax, ActionMaxTentativi());
    o.insert(kArgs, ActionArgs());
    o.insert(kType, textValue(ActionType()));
    o.insert(kExpiration, ActionExpirationTime());
    o.insert(kUrl, textValue(ActionWebUrl()));
    o.insert(kMethod, textValue(ActionWebMethod()));
    o.insert(kTimeout, ActionCallTimeout());
    return Int21h::jsonEncode(o);
}

void ActionAbstract::fromJson(const QString &jsonString)
{
    const QJsonValue decoded = Int21h::jsonDecode(jsonString);
    if (!decoded.isObject())
        return;
    const QJsonObject o = decoded.toObject();
    m_ActionId = textOf(o.value(kId));
    m_ActionName = textOf(o.value(kName));
    m_ActionFlags = quint32(integerOf(o.value(kFlags)));
    m_ActionMaxTentativi = qint32(integerOf(o.value(kMax)));
    const QJsonValue args = o.value(kArgs);
    m_ActionArgs = args.isObject() ? args : QJsonValue(QJsonValue::Null);
    m_ActionType = textOf(o.value(kType));
    // Absent (or written as null from not-a-number): never expires.
    m_ActionExpirationTime = numberOf(o.value(kExpiration), std::numeric_limits<double>::quiet_NaN());
    m_ActionWebUrl = textOf(o.value(kUrl));
    m_ActionWebMethod = textOf(o.value(kMethod));
    m_ActionCallTimeout = qint32(integerOf(o.value(kTimeout)));
}
