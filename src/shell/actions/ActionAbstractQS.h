#pragma once

#include "actions/ActionAbstract.h"

#include "platform/events/AsyncChild.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class QuarnSession;
class ServiceWebCall;
class WebCallEvent;

// An action on the publisher's web service: each attempt is one service
// call; a failed attempt is repeated 50 ms later (at least) while attempts
// remain and the action has not expired; the run ends with one
// "EVENT_ACTION_DONE". The done event may be handled by dropping the action,
// but with deleteLater(), not delete, since it fires from the action.
class ActionAbstractQS : public ActionAbstract {
    Q_OBJECT
public:
    static constexpr qint32 RESPONSE_SUCCESS = 1;
    static constexpr qint32 RESPONSE_ERROR_NETWORK_FAIL = 0;
    static constexpr qint32 RESPONSE_ERROR_GENERIC_FAIL = -1;
    // Call flags.
    static constexpr quint32 WEBCALL_AUTHENTICATE = 1;        // the session's identity as base data
    static constexpr quint32 WEBCALL_AUTHENTICATE_CACHE = 2;  // the token as the "zorcus" argument
    static constexpr quint32 WEBCALL_CRYPTED = 4;             // ask for the scrambled mode

    explicit ActionAbstractQS(std::shared_ptr<QuarnSession> session = nullptr, QObject *parent = nullptr);
    ~ActionAbstractQS() override;

    // With WEBCALL_AUTHENTICATE_CACHE the stored arguments gain "zorcus"
    // (the session's token MD5, "" without one) when they hold none.
    QJsonValue ActionArgs() const override;

    void exec(const QString &dialogFlags) override;
    // Drops the call in flight and a scheduled retry, without an event.
    void dispose() override;

protected:
    virtual void onResponse(WebCallEvent &event);
    // The verdict on a JSON answer (an object, or any other value): "Success"
    // true gives status 1, anything else -1.
    virtual void evaluteResponse(const QJsonValue &response);

private:
    // One diagnostic line per failed attempt: action type, attempt n of m and
    // the reason.
    void logFailedAttempt(const QString &reason) const;
    void finish();

    std::shared_ptr<QuarnSession> m_session;
    platform::AsyncChild<ServiceWebCall> m_call{this};
    QTimer m_retry;
};
