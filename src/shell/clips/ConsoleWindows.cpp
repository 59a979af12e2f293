/*
 * Opens the console's windows through one shared container and window manager. open() has to come
 * first; after that trace(), mem() and fps() pass through raise(), which checks both pointers and
 * lifts the container before a window is added. The closing calls skip that check and do nothing
 * without a manager.
 */
#include "clips/ConsoleWindows.h"

#include "TraceLog.h"
#include "ValueText.h"
#include "clips/BasicWindowsManager.h"
#include "clips/WindowFps.h"
#include "clips/WindowMem.h"
#include "clips/WindowTrace.h"

#include "platform/display/Stage.h"

using platform::DisplayContainer;

DisplayContainer *ConsoleWindows::open(platform::Stage *stage)
{
    // The QPointer turns null when the container is deleted, so a later call can open a new one.
    if (!stage || s_container)
        return nullptr;
    auto *container = new DisplayContainer;
    container->setName(QStringLiteral("C64"));
    stage->addChild(container);
    stage->setAboveNatives(container);
    s_container = container;
    s_wm = new BasicWindowsManager(container);
    return container;
}

DisplayContainer *ConsoleWindows::container()
{
    return s_container;
}

BasicWindowsManager *ConsoleWindows::wm()
{
    return s_wm;
}

bool ConsoleWindows::raise()
{
    if (!s_container || !s_wm) {
        TraceLog::error(NOT_INITIALISED);
        return false;
    }
    // Adding the child again to the parent it already has moves it above its siblings.
    if (DisplayContainer *surface = s_container->displayParent())
        surface->addChild(s_container);
    return true;
}

void ConsoleWindows::trace(const QVariant &value)
{
    if (!raise())
        return;
    const QString text = ValueText::cstring(value);
    if (auto *w = qobject_cast<WindowTrace *>(s_wm->addWindow(BasicWindowsManager::WINDOW_TRACE)))
        w->setText(text);
    // Written even when the manager gives back no trace window.
    TraceLog::write(text);
}

WindowMem *ConsoleWindows::mem()
{
    return raise() ? qobject_cast<WindowMem *>(s_wm->addWindow(BasicWindowsManager::WINDOW_MEM)) : nullptr;
}

WindowFps *ConsoleWindows::fps()
{
    return raise() ? qobject_cast<WindowFps *>(s_wm->addWindow(BasicWindowsManager::WINDOW_FPS)) : nullptr;
}

void ConsoleWindows::closeAllTrace()
{
    if (s_wm)
        s_wm->closeAllWindows(true);
}

void ConsoleWindows::closeMem()
{
    if (s_wm)
        s_wm->closeAllWindows(false);
}
