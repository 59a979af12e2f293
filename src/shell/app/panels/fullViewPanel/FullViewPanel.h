#pragma once

#include "app/IPanel.h"
#include "app/panels/fullViewPanel/DefaultService.h"
#include "wv/IWvBridge.h"
#include "wv/WvAbstract.h"

#include "app/panels/fullViewPanel/DevelopmentLoop.h"

#include "platform/display/DisplayContainer.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QPointer>

#include <functional>
#include <memory>

class ContentTrial;
class WvEvent;

namespace platform {
class Event;
}

// The app's one panel: a web view host over the layout's visible area that
// shows the shipped web content, with the default service on its bridge.
// The default service shows the code scanner where `scannerPlace` says,
// whose spinner also shows the error state. The first page of a content update on trial is watched (ContentTrial).
// When the page's render process dies the start address is loaded again; a
// second death within CRASH_WINDOW_MS shows the spinner's error state
// instead.
class FullViewPanel : public platform::DisplayContainer, public IPanel {
    Q_OBJECT
public:
    static constexpr qint64 CRASH_WINDOW_MS = 60000;

    explicit FullViewPanel(DefaultService::ScannerPlace scannerPlace = {}, QObject *parent = nullptr);
    ~FullViewPanel() override;

    // Creates the view hidden and loads index.html?start from the content
    // folder; the page loads out of sight. A development run (a working
    // content folder, or the page's reports on) runs the developer's loop
    // (DevelopmentLoop) on the view.
    void init(const QJsonValue &data) override;
    // Disposes the host fully (its services leave the local server).
    void dispose() override;
    platform::DisplayContainer *clip() override { return this; }
    // true shows the view; false unfreezes it.
    void setActive(bool active) override;

    WvAbstract *host() const { return m_host; }
    const std::shared_ptr<DefaultService> &service() const { return m_service; }
    // Null unless a development run.
    DevelopmentLoop *developmentLoop() const { return m_developmentLoop; }
    // The address the panel loads.
    static QString startUrl();

private:
    void onBridgeStarted(platform::Event &event);
    void onPageCrashed(WvEvent &event);

    QPointer<WvAbstract> m_host;
    QPointer<IWvBridge> m_bridge;
    std::shared_ptr<DefaultService> m_service;
    QPointer<DevelopmentLoop> m_developmentLoop;
    // Sets the spinner's show value; from the scanner's place.
    std::function<void(int value)> m_showSpinner;
    QPointer<ContentTrial> m_trial;
    // Runs from the last reload after a crash.
    QElapsedTimer m_sinceCrash;
};
