#pragma once

#include "platform/display/DisplayContainer.h"

#include <QJsonValue>
#include <QPointer>

#include <memory>

class DefaultService;
class IWvBridge;
class WvAbstract;

namespace platform {
class Event;
}

// The app's one panel: a web view host over the layout's visible area that
// shows the shipped web content, with the default service on its bridge.
class FullViewPanel : public platform::DisplayContainer {
    Q_OBJECT
public:
    explicit FullViewPanel(QObject *parent = nullptr);
    ~FullViewPanel() override;

    // Creates the view hidden and loads storage/www/index.html?start from
    // the storage folder; the page loads out of sight.
    void init(const QJsonValue &data);
    // Disposes the host fully (its services leave the local server).
    void dispose();
    platform::DisplayContainer *clip() { return this; }
    // true shows the view; false unfreezes it.
    void setActive(bool active);

    WvAbstract *host() const { return m_host; }
    const std::shared_ptr<DefaultService> &service() const { return m_service; }
    // The address the panel loads.
    static QString startUrl();

private:
    void onBridgeStarted(platform::Event &event);

    QPointer<WvAbstract> m_host;
    QPointer<IWvBridge> m_bridge;
    std::shared_ptr<DefaultService> m_service;
};
