#pragma once

#include "platform/events/EventDispatcher.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

class IWv;
class WvService;
class WvServiceDefault;

// A bridge joins the page of one web view host to native services: it
// registers its services with the local server under its id, answers the
// page's start message and calls page functions. It sends "STARTED"
// (CustomEvent, the start data as payload) 200 ms after each start.
class IWvBridge : public platform::EventDispatcher {
    Q_OBJECT
public:
    using CallBack = std::function<void(const QJsonValue &result)>;

    ~IWvBridge() override;

    // Subscribes to the host's current platform view.
    virtual void init() = 0;
    // With `full`, unregisters every service from the server; in both
    // cases stops listening to the view.
    virtual void dispose(bool full) = 0;
    // Calls the page function `fName` with `obj` as its one argument.
    virtual void callJavascriptFunction(const QString &fName, const QJsonValue &obj) = 0;
    // Calls the page's _localSinchCall with a call record; `callBack` gets
    // the result when the page's response comes (null when the call could
    // not be made).
    virtual void remoteCallSynch(const QString &uri, const QJsonValue &args, CallBack callBack) = 0;
    virtual void addService(const std::shared_ptr<WvService> &srv) = 0;
    virtual void removeService(const std::shared_ptr<WvService> &srv) = 0;
    virtual QJsonValue jData() const = 0;
    virtual QJsonValue aData() const = 0;
    // Whether the page now loaded has sent its start message.
    virtual bool started() const = 0;
    virtual std::shared_ptr<WvServiceDefault> defaultService() const = 0;
    virtual void setDefaultService(const std::shared_ptr<WvServiceDefault> &srv) = 0;
    virtual IWv *view() const = 0;

protected:
    explicit IWvBridge(QObject *parent = nullptr);
};
