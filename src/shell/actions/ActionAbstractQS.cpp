/*
 * Runs the attempt loop of a web service action. exec() sends one call, onResponse() judges the
 * answer, and then either the single-shot timer calls exec() again or finish() reports the end.
 * Both paths share the attempt count, which exec() raises but never clears, so a fresh run of a
 * used action needs reset() first.
 */
#include "actions/ActionAbstractQS.h"

#include "Int21h.h"
#include "actions/EventActionResponse.h"
#include "event/WebCallEvent.h"
#include "social/QuarnServices.h"
#include "social/QuarnSession.h"
#include "web/ServiceWebCall.h"

#include "platform/Log.h"

#include <algorithm>

using platform::Log;

ActionAbstractQS::ActionAbstractQS(std::shared_ptr<QuarnSession> session, QObject *parent)
    : ActionAbstract(parent), m_session(std::move(session))
{
    m_retry.setSingleShot(true);
    // A repeat reuses the dialog flags recorded by the first exec().
    connect(&m_retry, &QTimer::timeout, this, [this] { exec(dialogFlags()); });
}

ActionAbstractQS::~ActionAbstractQS() = default;

QJsonValue ActionAbstractQS::ActionArgs() const
{
    if (!(ActionFlags() & WEBCALL_AUTHENTICATE_CACHE))
        return m_ActionArgs;
    // Stored arguments that are not an object become an empty object here, and a null "zorcus"
    // counts as missing.
    QJsonObject args = m_ActionArgs.toObject();
    const QJsonValue zorcus = args.value(QuarnServices::CURRENTUSERSESSION_NAME);
    if (zorcus.isUndefined() || zorcus.isNull())
        args.insert(QuarnServices::CURRENTUSERSESSION_NAME,
                    m_session ? Int21h::safe(m_session->authTokenMD5()) : QStringLiteral(""));
    // Written back, so later attempts and toJson() see the same token instead of asking the
    // session again.
    m_ActionArgs = args;
    return m_ActionArgs;
}

void ActionAbstractQS::exec(const QString &dialogFlags)
{
    ActionAbstract::exec(dialogFlags);
    // Without this, a direct exec() during the wait would be followed by the scheduled repeat as
    // well.
    m_retry.stop();
    m_call.reset();
    m_responseStatus = RESPONSE_ERROR_NETWORK_FAIL;
    m_completed = false;
    m_responseData = QJsonValue::Null;

    const quint32 flags = ActionFlags();
    // The cache flag wins: flags 1 pass the session to the call, while flags 3 pass none and rely
    // on the "zorcus" argument.
    const bool passSession = (flags & WEBCALL_AUTHENTICATE) && !(flags & WEBCALL_AUTHENTICATE_CACHE);
    m_call.reset(QuarnServices::srvNewCall(passSession ? m_session.get() : nullptr, ActionName(),
                                           (flags & WEBCALL_CRYPTED) != 0, ActionWebUrl())
                     .release());
    m_call->setTimeout(ActionCallTimeout());
    m_call->addEventListener(WebCallEvent::LOAD_COMPLETED, this, &ActionAbstractQS::onResponse);

    const QJsonObject variables = ActionArgs().toObject();
    // Counted before sending, so the response handler sees this attempt included.
    ++m_tentativi;
    // The comparison is case-sensitive: "get" is sent as a POST.
    if (ActionWebMethod() == QLatin1String("GET"))
        m_call->doGetJsonCall(variables);
    else
        m_call->doPostJsonCall(variables);
}

void ActionAbstractQS::onResponse(WebCallEvent &event)
{
    // Null stands for every unusable answer: a failed call, a status other than 200, or a body
    // that yields JSON null.
    const QJsonValue response =
        event.Success() && event.httpStatus() == 200 ? event.ResponseAsJSON() : QJsonValue(QJsonValue::Null);
    QString failure;
    if (!event.Success())
        failure = m_call ? m_call->failure() : QString();
    else if (event.httpStatus() != 200)
        failure = QStringLiteral("HTTP status %1").arg(event.httpStatus());
    else if (response.isNull())
        failure = QStringLiteral("the answer is no JSON");
    // Dropped only after the failure text has been read from it.
    if (m_call)
        m_call->dispose();

    if (response.isNull()) {
        m_responseStatus = RESPONSE_ERROR_NETWORK_FAIL;
        m_fatal = true;
        m_completed = false;
    } else {
        // Any JSON value is an answer; only an object can carry the flags.
        const QJsonValue fatal = response.toObject().value(QLatin1String("error_fatal"));
        // A missing or null "error_fatal" counts as fatal: {"Success": false} is a fatal refusal,
        // and adding "error_fatal": false makes it non-fatal.
        m_fatal = fatal.isUndefined() || fatal.isNull() || ServiceWebCall::equalsTrue(fatal);
        evaluteResponse(response);
        if (!m_completed)
            failure = m_fatal ? QStringLiteral("the service said no (fatal)") : QStringLiteral("the service said no");
    }
    if (!m_completed)
        logFailedAttempt(failure);

    // The fatal flag does not stop repeats; only completion, expiry, the attempt limit or disabled
    // repeats do.
    if (wantsAnotherAttempt() && tentativiEnabled()) {
        m_retry.start(retryDelay(50));
        return;
    }
    finish();
}

void ActionAbstractQS::logFailedAttempt(const QString &reason) const
{
    // Type, count and reason only: arguments and answers may hold tokens and
    // personal data.
    const QString limit = ActionMaxTentativi() == -1 ? QStringLiteral("unlimited")
                                                     : QString::number(std::max(1, ActionMaxTentativi()));
    // The last two texts go in through one arg() call, so a percent sign followed by a digit in
    // the reason is not taken for a placeholder.
    Log::line(QStringLiteral("ERROR: %1 attempt %2 of %3 failed: %4")
                  .arg(ActionType().isEmpty() ? ActionName() : ActionType())
                  .arg(tentativi())
                  .arg(limit, reason.isEmpty() ? QStringLiteral("no usable answer") : reason));
}

void ActionAbstractQS::evaluteResponse(const QJsonValue &response)
{
    // Kept for refusals too, so listeners can read the service's reply.
    m_responseData = response;
    if (ServiceWebCall::equalsTrue(response.toObject().value(QLatin1String("Success")))) {
        m_responseStatus = RESPONSE_SUCCESS;
        m_completed = true;
    } else {
        m_responseStatus = RESPONSE_ERROR_GENERIC_FAIL;
        m_completed = false;
    }
}

void ActionAbstractQS::dispose()
{
    m_retry.stop();
    // The call may be firing right now (a new exec from a done listener).
    m_call.reset();
}

// The dialog rule runs before the event, because a done listener may call exec(), which sets the
// status back to 0.
void ActionAbstractQS::finish()
{
    evaluteDialog();
    EventActionResponse done(this);
    dispatchEvent(done);
}
