#pragma once

#include "platform/events/EventDispatcher.h"

#include <QHash>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>

class IWvBridge;

// A named service of a bridge. The page reaches its operations by name; an
// operation takes the request value and a reply callback, and replies by
// calling the callback once (at once or later). Only the operations a
// service declares can be reached; `hello` is one of every service.
class WvService : public platform::EventDispatcher {
    Q_OBJECT
public:
    using Reply = std::function<void(const QJsonValue &response)>;
    // Returns false when it failed while being called (the page then gets
    // the failure reply, unless a reply was already sent).
    using Operation = std::function<bool(const QJsonValue &args, const Reply &callBack)>;

    explicit WvService(const QString &serviceName, QObject *parent = nullptr);
    ~WvService() override;

    const QString &serviceName() const { return m_serviceName; }
    // The bridge this service is added to, or null; set by the bridge.
    IWvBridge *bridge() const;
    void setBridge(IWvBridge *bridge);

    bool hasOperation(const QString &action) const;
    // Calls the operation named `action`; false when there is none or it
    // failed while being called.
    bool callOperation(const QString &action, const QJsonValue &args, const Reply &callBack);

    // Logs "hello hello hello hello" and replies with `args` itself.
    bool hello(const QJsonValue &args, const Reply &callBack);

protected:
    void declareOperation(const QString &name, Operation operation);

    template <class T>
    void declareOperation(const QString &name, T *self, bool (T::*method)(const QJsonValue &, const Reply &))
    {
        declareOperation(name, [self, method](const QJsonValue &args, const Reply &callBack) {
            return (self->*method)(args, callBack);
        });
    }

private:
    QString m_serviceName;
    QPointer<QObject> m_bridge;
    QHash<QString, Operation> m_operations;
};
