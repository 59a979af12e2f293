#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

namespace platform {
class DisplayContainer;
class Stage;
} // namespace platform

class BasicWindowsManager;
class WindowFps;
class WindowMem;

// The debug console's windows: a container above everything on the
// surface, with the window manager that opens the trace, memory and
// frame-rate windows in it. Until a surface is given, and once the
// container is gone with its surface, opening a window only writes the
// not-initialised error line.
class ConsoleWindows {
public:
    static inline const QString NOT_INITIALISED =
        QStringLiteral("La classe C64 deve essere prima inizializzata con il suo metodo statico init, "
                       "passandole la superficie di visualizzazione principale (lo stage).");

    // When there is no container: makes it on top of the surface, with its
    // window manager, and gives it. Otherwise (or without a surface) null.
    static platform::DisplayContainer *open(platform::Stage *stage);
    static platform::DisplayContainer *container();
    static BasicWindowsManager *wm();

    // A new trace window with ValueText::cstring of the value, and the same
    // text as a log line.
    static void trace(const QVariant &value);
    // Opens the memory (frame-rate) window, or gives the open one; null
    // before a surface was given.
    static WindowMem *mem();
    static WindowFps *fps();
    // Closes every trace window.
    static void closeAllTrace();
    // Closes every window of every kind.
    static void closeMem();

private:
    // Whether the windows have their container; writes the error line when
    // not. Brings the container to the top of the surface when they have.
    static bool raise();

    static inline QPointer<platform::DisplayContainer> s_container;
    static inline QPointer<BasicWindowsManager> s_wm;
};
