#pragma once

#include "app/MainContainer.h"
#include "app/panels/fullViewPanel/DefaultService.h"

#include "platform/display/DisplayContainer.h"

#include <QPointer>

namespace platform {
class Event;
class KeyboardEvent;
class Stage;
} // namespace platform

class AzureEventRegistration;

// The application's entry object: the root display container on the stage.
// Its constructor runs the start-up and wires the application together:
// the main container, what it waits for and the panel it shows first;
// afterwards it answers the lifecycle events and the back key, which ends
// the application.
class BrentolaTessavo : public platform::DisplayContainer {
    Q_OBJECT
public:
    // Adds itself to `stage`, which owns it. A platform must be current.
    explicit BrentolaTessavo(platform::Stage *stage);
    ~BrentolaTessavo() override;

private:
    void logStartupFacts();
    // The container's start-up: the data manager's readiness and stored
    // configuration, then the full-view panel.
    MainContainer::Startup containerStartup();
    // The scanner goes on the container's upper layer and drives its spinner.
    DefaultService::ScannerPlace scannerPlace() const;
    // Tells the service about this device: a user-information update when a
    // session is ready, else a push registration. Nobody waits for it.
    void runSessionBranch();

    void onStartupProcess(platform::Event &e);
    void onStartupApp();
    void onPushRegistrationToken(AzureEventRegistration &e);

    void onActivateApp(platform::Event &e);
    void onDeactivateApp(platform::Event &e);
    void onInvokeApp(platform::Event &e);
    void onSystemKeyDown(platform::KeyboardEvent &e);

    QPointer<MainContainer> m_container;
    quint64 m_startupPoll = 0;
};
