#pragma once

#include "platform/display/DisplayContainer.h"

namespace platform {
class Event;
class KeyboardEvent;
class Stage;
} // namespace platform

class AzureEventRegistration;

// The application's entry object: the root display container on the stage.
// Its constructor runs the start-up; afterwards it answers the lifecycle
// events and the back key, which ends the application.
class BrentolaTessavo : public platform::DisplayContainer {
    Q_OBJECT
public:
    // Adds itself to `stage`, which owns it. A platform must be current.
    explicit BrentolaTessavo(platform::Stage *stage);
    ~BrentolaTessavo() override;

private:
    void logStartupFacts();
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

    quint64 m_startupPoll = 0;
};
