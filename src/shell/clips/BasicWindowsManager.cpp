/*
 * Creates debug windows, tracks them and reacts to their mouse and close events. addWindow builds
 * a window, places it and attaches listeners that lead to onWindowPress or closeWindow. The list
 * holds guarded pointers, and the lookups go through aWindows, which skips windows already
 * destroyed. The cascade position carries over from one window to the next, and a drag keeps its
 * state in the m_drag members from press to release.
 */
#include "clips/BasicWindowsManager.h"

#include "events/WindowEvent.h"

#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

using platform::MouseEvent;

BasicWindowsManager::BasicWindowsManager(platform::DisplayContainer *container)
    : QObject(container), m_container(container)
{
}

BasicWindowsManager::~BasicWindowsManager() = default;

QList<Window *> BasicWindowsManager::aWindows() const
{
    // A separate list, so callers such as closeAllWindows can close windows while looping over it.
    QList<Window *> out;
    for (const QPointer<Window> &w : m_windows) {
        if (w)
            out.append(w);
    }
    return out;
}

Window *BasicWindowsManager::addWindow(int tipo, const QString &sTitolo)
{
    // Checked before the counter moves, so returning an open window uses up no id. sTitolo is
    // ignored in that case.
    if (tipo == WINDOW_MEM || tipo == WINDOW_FPS) {
        if (Window *open = getFirstWindowByType(tipo))
            return open;
    }
    if (!m_container)
        return nullptr;
    // Ids start at 1 and are not reused, because closing a window doesn't lower the counter.
    const int id = ++m_windowsCount;
    auto title = [&](const QString &byDefault) { return sTitolo.isEmpty() ? byDefault : sTitolo; };
    Window *w = nullptr;
    switch (tipo) {
    case WINDOW_MEM:
        w = new WindowMem(title(QStringLiteral("Memory")), id);
        break;
    case WINDOW_FPS:
        w = new WindowFps(title(QStringLiteral("Fps")), id);
        break;
    default:
        // An unknown kind also becomes a trace window. With id 3 and no title given it is called
        // "Window 3".
        w = new WindowTrace(title(QStringLiteral("Window ") + QString::number(id)), id);
        break;
    }
    m_windows.append(w);
    m_container->addChild(w);
    placeWindow(w);

    const QPointer<Window> guard = w;
    w->addEventListener(MouseEvent::MOUSE_DOWN, this, [this, guard](platform::Event &e) {
        if (guard)
            onWindowPress(guard, e);
    });
    w->addEventListener(WindowEvent::CLOSE_WINDOW, this, [this, guard](platform::Event &) {
        if (guard)
            closeWindow(guard);
    });
    if (qobject_cast<WindowTrace *>(w)) {
        w->addEventListener(WindowEvent::CLOSE_ALL_WINDOW, this, [this, guard](platform::Event &) {
            // The window that sent the event stays open; only the other trace windows close.
            for (Window *other : aWindows()) {
                if (other != guard && other->getType() == WINDOW_TRACE)
                    closeWindow(other);
            }
        });
    }
    if (auto *mem = qobject_cast<WindowMem *>(w))
        mem->startMonitoring();
    else if (auto *fps = qobject_cast<WindowFps *>(w))
        fps->startMonitoring();
    return w;
}

bool BasicWindowsManager::existsWindow(int tipo) const
{
    return getFirstWindowByType(tipo) != nullptr;
}

Window *BasicWindowsManager::getFirstWindowByType(int tipo) const
{
    for (Window *w : aWindows()) {
        if (w->getType() == tipo)
            return w;
    }
    return nullptr;
}

Window *BasicWindowsManager::getWindowById(int id) const
{
    for (Window *w : aWindows()) {
        if (w->getId() == id)
            return w;
    }
    return nullptr;
}

void BasicWindowsManager::closeAllWindows(bool lTrace)
{
    for (Window *w : aWindows()) {
        if (!lTrace || w->getType() == WINDOW_TRACE)
            closeWindow(w);
    }
}

void BasicWindowsManager::placeWindow(Window *w)
{
    // The window takes the stored position, then the next one is worked out from this window's
    // size. On an 800 x 600 surface with 300 x 200 windows, the one at (400, 400) moves the
    // cascade to (420, 420); 420 + 200 exceeds 600, so righe becomes 1 and the next window goes to
    // (40, 0).
    w->setPosition(actualX, actualY);
    const platform::Stage *surface = m_container ? m_container->stage() : nullptr;
    // Without a stage the position doesn't advance, so the next window lands on the same spot.
    if (!surface)
        return;
    actualX += INCREMENTOXY;
    actualY += INCREMENTOXY;
    if (actualY + w->winHeight() > surface->fullScreenHeight()) {
        ++righe;
        actualY = defaultY;
        actualX = righe * 2 * INCREMENTOXY;
    }
    // Tested after the bottom wrap, so it also catches a wrapped start that lies too far right and
    // begins the cascade anew.
    if (actualX + w->winWidth() > surface->fullScreenWidth()) {
        righe = 0;
        actualX = defaultX;
        actualY = defaultY;
    }
}

void BasicWindowsManager::closeWindow(Window *w)
{
    // The drag ends first, or its listeners would stay on the stage after the window has gone.
    if (w == m_dragged)
        stopDrag();
    m_windows.removeAll(w);
    if (m_container)
        m_container->removeChild(w);
    // Deferred because closing usually starts in one of the window's own listeners. The window has
    // already left the list, so lookups no longer find it.
    w->deleteLater();
}

void BasicWindowsManager::onWindowPress(Window *w, platform::Event &e)
{
    // The last child is the topmost; adding the window again moves it there, and one already on
    // top is left alone.
    if (m_container && m_container->childIndex(w) != m_container->numChildren() - 1)
        m_container->addChild(w);
    // The title bar itself drags, not one of its buttons.
    if (e.target() == w->getDragArea()) {
        const auto &press = static_cast<MouseEvent &>(e);
        startDrag(w, QPointF(press.stageX(), press.stageY()));
    }
}

void BasicWindowsManager::startDrag(Window *w, QPointF stagePos)
{
    platform::Stage *surface = w->stage();
    if (!surface || !m_container)
        return;
    // Ends an earlier drag whose release was missed; otherwise its listener ids would be
    // overwritten and could no longer be removed.
    stopDrag();
    m_dragged = w;
    m_dragStage = surface;
    // The grip point within the window, in container coordinates. In an unscaled container at the
    // origin, pressing (130, 70) on a window at (120, 60) gives (10, 10), and moving to (200, 100)
    // puts the window at (190, 90).
    m_dragOffset = m_container->globalToLocal(stagePos) - QPointF(w->x(), w->y());
    // Listens on the stage, not the window, so the drag goes on when the pointer leaves the
    // window.
    m_dragMove = surface->addEventListener(MouseEvent::MOUSE_MOVE, this, [this](platform::Event &e) {
        const auto &move = static_cast<MouseEvent &>(e);
        if (!m_dragged || !m_container)
            return stopDrag();
        const QPointF at = m_container->globalToLocal(QPointF(move.stageX(), move.stageY())) - m_dragOffset;
        m_dragged->setPosition(at.x(), at.y());
    });
    m_dragUp = surface->addEventListener(MouseEvent::MOUSE_UP, this, [this](platform::Event &) { stopDrag(); });
}

void BasicWindowsManager::stopDrag()
{
    // Null when no drag has begun yet or the stage was destroyed; then there is nothing to remove.
    if (m_dragStage) {
        m_dragStage->removeEventListener(m_dragMove);
        m_dragStage->removeEventListener(m_dragUp);
    }
    m_dragMove = m_dragUp = 0;
    m_dragged.clear();
}
