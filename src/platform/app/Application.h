#pragma once

#include "platform/events/EventDispatcher.h"

#include <QStringList>

#include <functional>

namespace platform {

// The running application: its lifecycle events, its exit and whether the
// screen stays awake. Events, dispatched on this object:
//   "invoke"     once at launch (an InvokeEvent with the arguments), then
//   "activate"   when the application comes to the foreground (also at launch),
//   "deactivate" when it loses the foreground,
//   "suspend"    when the system hides or suspends it.
// Each is dispatched only when the state actually changes.
class Application : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString ACTIVATE = QStringLiteral("activate");
    static inline const QString DEACTIVATE = QStringLiteral("deactivate");
    static inline const QString SUSPEND = QStringLiteral("suspend");

    using ExitHandler = std::function<void(int code)>;

    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // Announces the launch once the event loop runs: "invoke" with
    // `arguments`, then "activate". Later states follow the system's.
    void start(const QStringList &arguments);

    // Ends the application; by default the event loop is asked to quit.
    void exit(int code = 0);
    // Ends the application because it cannot go on: logs "brentola: " and
    // `reason` as one line and exits with status 1.
    void fail(const QString &reason);
    // Replaces what exit does (tests observe it this way).
    void setExitHandler(ExitHandler handler);

    // Keeps the screen from dimming or locking while the app runs.
    void setKeepAwake(bool keepAwake) { m_keepAwake = keepAwake; }
    bool keepAwake() const { return m_keepAwake; }

private:
    enum class State { None, Active, Inactive, Suspended };
    void onSystemState(Qt::ApplicationState state);
    void enter(State state);

    State m_state = State::None;
    bool m_started = false;
    bool m_keepAwake = false;
    ExitHandler m_exitHandler;
};

} // namespace platform
