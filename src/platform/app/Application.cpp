/*
 * Turns the launch and the window system's state changes into lifecycle events. start() queues the
 * launch announcement, which leaves the state None; from then on system states pass through
 * enter(), which drops repeats and dispatches one event for each real change.
 */
#include "platform/app/Application.h"

#include "platform/Log.h"
#include "platform/app/InvokeEvent.h"

#include <QGuiApplication>

namespace platform {

Application::Application(QObject *parent) : EventDispatcher(parent)
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::onSystemState);
}

Application::~Application() = default;

void Application::start(const QStringList &arguments)
{
    if (m_started)
        return;
    m_started = true;
    QPointer<Application> self(this);
    // Queued, so listeners added after start() returns but before the event loop runs still get
    // the launch events.
    QMetaObject::invokeMethod(this, [self, arguments] {
        if (!self)
            return;
        InvokeEvent invoke(arguments);
        self->dispatchEvent(invoke);
        // A listener of "invoke" may have destroyed the application, so the guarded pointer is
        // tested again.
        if (self)
            self->enter(State::Active);
    }, Qt::QueuedConnection);
}

void Application::exit(int code)
{
    if (m_exitHandler)
        m_exitHandler(code);
    else
        QCoreApplication::exit(code);
}

void Application::fail(const QString &reason)
{
    Log::line(QStringLiteral("brentola: ") + reason);
    exit(1);
}

void Application::setExitHandler(ExitHandler handler)
{
    m_exitHandler = std::move(handler);
}

void Application::onSystemState(Qt::ApplicationState state)
{
    // Until the launch is announced there is no state to leave.
    if (!m_started || m_state == State::None)
        return;
    switch (state) {
    case Qt::ApplicationActive:
        enter(State::Active);
        break;
    case Qt::ApplicationInactive:
        enter(State::Inactive);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        enter(State::Suspended);
        break;
    }
}

void Application::enter(State state)
{
    // Hidden and Suspended both map to Suspended, so one following the other gives a single
    // "suspend".
    if (state == m_state)
        return;
    // Stored before dispatching, so a listener that causes another change is compared with the new
    // state.
    m_state = state;
    Event e(state == State::Active ? ACTIVATE : state == State::Inactive ? DEACTIVATE : SUSPEND);
    dispatchEvent(e);
}

} // namespace platform

#include "moc_Application.cpp"
