#pragma once

#include "clips/WindowFps.h"
#include "clips/WindowMem.h"
#include "clips/WindowTrace.h"

#include "platform/display/Stage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>

// Opens debug windows in a container of their own and places them in a
// cascade: each new window 20 pixels further down and right; at the bottom
// of the surface the cascade starts again at the top, 40 pixels further
// right per wrap; at the right edge, at the top left corner. At most one
// memory and one frame-rate window are open. Windows are brought to the top
// when pressed, dragged by their title bar and closed by their buttons.
// Lives as long as its container (its QObject parent).
class BasicWindowsManager : public QObject {
    Q_OBJECT
public:
    // The window kinds, as each kind types itself.
    static constexpr int WINDOW_TRACE = WindowTrace::TYPE;
    static constexpr int WINDOW_MEM = WindowMem::TYPE;
    static constexpr int WINDOW_FPS = WindowFps::TYPE;
    static constexpr int INCREMENTOXY = 20;

    explicit BasicWindowsManager(platform::DisplayContainer *container);
    ~BasicWindowsManager() override;

    // A new window of the kind, titled sTitolo or the kind's default title,
    // on top of the container and placed; an open memory or frame-rate
    // window is returned as it is.
    Window *addWindow(int tipo, const QString &sTitolo = QString());
    bool existsWindow(int tipo) const;
    // The earliest opened open window of the kind; null when none.
    Window *getFirstWindowByType(int tipo) const;
    Window *getWindowById(int id) const;
    // With lTrace: closes the trace windows only. Without: every window.
    void closeAllWindows(bool lTrace = true);

    // Windows opened so far, of every kind; the last id given.
    int windowsCount() const { return m_windowsCount; }
    // The open windows in opening order.
    QList<Window *> aWindows() const;
    platform::DisplayContainer *container() const { return m_container; }

    const int defaultX = 0;
    const int defaultY = 0;
    int actualX = 0;
    int actualY = 0;
    int righe = 0;

private:
    void placeWindow(Window *w);
    void closeWindow(Window *w);
    void onWindowPress(Window *w, platform::Event &e);
    void startDrag(Window *w, QPointF stagePos);
    void stopDrag();

    QPointer<platform::DisplayContainer> m_container;
    int m_windowsCount = 0;
    QList<QPointer<Window>> m_windows;
    QPointer<Window> m_dragged;
    QPointer<platform::Stage> m_dragStage;
    QPointF m_dragOffset;
    quint64 m_dragMove = 0;
    quint64 m_dragUp = 0;
};
