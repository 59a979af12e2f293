#pragma once

#include <QJsonValue>
#include <QString>

namespace platform {
class EventDispatcher;
}

// One request to the publisher's web service that runs by itself: exec()
// starts it, and "EVENT_ACTION_DONE" (an EventActionResponse) fires on its
// event source when it ends, possibly after several attempts.
class IAction {
public:
    virtual ~IAction() = default;

    // Where the done event fires; listeners register here.
    virtual platform::EventDispatcher &eventSource() = 0;

    virtual QString ActionId() const = 0;
    virtual QString ActionType() const = 0;
    virtual QString ActionName() const = 0;
    virtual quint32 ActionFlags() const = 0;

    // A JSON object, or null.
    virtual QJsonValue ActionArgs() const = 0;
    virtual void setActionArgs(const QJsonValue &args) = 0;
    // -1: no limit.
    virtual qint32 ActionMaxTentativi() const = 0;
    virtual void setActionMaxTentativi(qint32 max) = 0;
    // Milliseconds since the epoch; -1: never.
    virtual double ActionExpirationTime() const = 0;
    virtual void setActionExpirationTime(double time) = 0;
    virtual bool tentativiEnabled() const = 0;
    virtual void setTentativiEnabled(bool enabled) = 0;

    virtual double tentativiTimeout() const = 0;
    virtual qint32 tentativi() const = 0;
    // 1 success, 0 no usable response, -1 the service said no.
    virtual qint32 responseStatus() const = 0;
    virtual bool completed() const = 0;
    virtual bool fatalError() const = 0;
    virtual bool expired() const = 0;
    virtual QJsonValue responseData() const = 0;

    // `dialogFlags`: one of the DLG_ texts of ActionAbstract (null: none).
    virtual void exec(const QString &dialogFlags) = 0;
    virtual void dispose() = 0;
};
