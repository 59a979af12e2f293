/*
 * Keeps the state that actions share and answers the questions an attempt loop asks: has the
 * action expired, may it try again, how long should it wait, and should a failure raise the
 * dialog. The loop itself is left to subclasses, which move the counters and status that these
 * methods read. The settings can be written to JSON and read back, while the progress of a run is
 * not part of that text.
 */
#include "actions/ActionAbstract.h"

#include "Common.h"
#include "Int21h.h"
#include "actions/EventActionResponse.h"

#include <QDateTime>

#include <algorithm>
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

// Accepts a JSON number or a text that parses as one, so 15000 and "15000" read alike. Booleans,
// null, missing members and unparsable texts give `absent`.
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

// The fraction is dropped towards zero (3.9 gives 3, -3.9 gives -3), and infinity or not-a-number
// gives 0.
qint64 integerOf(const QJsonValue &v)
{
    const double d = numberOf(v, 0);
    return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
}
} // namespace

ActionAbstract::ActionAbstract(QObject *parent) : platform::EventDispatcher(parent), m_ActionId(Int21h::NewGuid()) {}

// A not-a-number time passes the -1 test but makes the comparison false, so it never expires
// either.
bool ActionAbstract::expired() const
{
    return m_ActionExpirationTime != -1 && double(QDateTime::currentMSecsSinceEpoch()) > m_ActionExpirationTime;
}

// The count already includes the attempt just made: with a maximum of 3, counts 1 and 2 allow
// another and 3 does not.
bool ActionAbstract::wantsAnotherAttempt() const
{
    const qint32 max = ActionMaxTentativi();
    return !completed() && !expired() && (max == -1 || tentativi() < max);
}

int ActionAbstract::retryDelay(int floorMs) const
{
    return int(std::max(double(floorMs), tentativiTimeout()));
}

void ActionAbstract::exec(const QString &dialogFlags)
{
    m_dialogFlags = dialogFlags;
}

void ActionAbstract::execDetached(const QString &dialogFlags)
{
    // The done event comes from inside the action: delete it later.
    addEventListener(EventActionResponse::EVENT_ACTION_DONE, this, [this](platform::Event &) { deleteLater(); });
    // Started only after the listener is in place, so that no done event can be missed.
    exec(dialogFlags);
}

// Clears the progress of a run but keeps the settings. The attempt count starts again from 0 only
// through this method.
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
    // The null test must come first, because a null QString compares equal to an empty one.
    if (m_responseStatus > 0 || m_dialogFlags.isNull())
        return;
    // fatalError() is also true for status 0, so DLG_FOR_FATAL_ERROR covers network failures too.
    // A non-fatal refusal (status -1) raises the dialog only under DLG_FOR_ANY_FAIL.
    const bool raise = m_dialogFlags == DLG_FOR_ANY_FAIL || (m_dialogFlags == DLG_FOR_FATAL_ERROR && fatalError())
                       || (m_dialogFlags == DLG_FOR_NETWORK_FAIL && m_responseStatus == 0);
    if (raise)
        Common::showNetworkErrorDialog(this);
}

QString ActionAbstract::toJson() const
{
    QJsonObject o;
    o.insert(kId, Int21h::textValue(ActionId()));
    o.insert(kName, Int21h::textValue(ActionName()));
    o.insert(kFlags, double(ActionFlags()));
    o.insert(kMax, ActionMaxTentativi());
    // Read through the virtual getter, so arguments that a subclass adds are written as well.
    o.insert(kArgs, ActionArgs());
    o.insert(kType, Int21h::textValue(ActionType()));
    o.insert(kExpiration, ActionExpirationTime());
    o.insert(kUrl, Int21h::textValue(ActionWebUrl()));
    o.insert(kMethod, Int21h::textValue(ActionWebMethod()));
    o.insert(kTimeout, ActionCallTimeout());
    return Int21h::jsonEncode(o);
}

void ActionAbstract::fromJson(const QString &jsonString)
{
    const QJsonValue decoded = Int21h::jsonDecode(jsonString);
    if (!decoded.isObject())
        return;
    const QJsonObject o = decoded.toObject();
    m_ActionId = Int21h::textOf(o.value(kId));
    m_ActionName = Int21h::textOf(o.value(kName));
    // Goes through 64 bits because flags with the top bit set do not fit a signed 32-bit integer.
    m_ActionFlags = quint32(integerOf(o.value(kFlags)));
    m_ActionMaxTentativi = qint32(integerOf(o.value(kMax)));
    const QJsonValue args = o.value(kArgs);
    m_ActionArgs = args.isObject() ? args : QJsonValue(QJsonValue::Null);
    m_ActionType = Int21h::textOf(o.value(kType));
    // Absent (or written as null from not-a-number): never expires.
    m_ActionExpirationTime = numberOf(o.value(kExpiration), std::numeric_limits<double>::quiet_NaN());
    m_ActionWebUrl = Int21h::textOf(o.value(kUrl));
    m_ActionWebMethod = Int21h::textOf(o.value(kMethod));
    m_ActionCallTimeout = qint32(integerOf(o.value(kTimeout)));
}
