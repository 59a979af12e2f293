#pragma once

#include "clips/Window.h"

#include <QTimer>

// The memory window: "Memory used: " and the process's memory in use in
// kilobytes, rounded down, then "Kb", rewritten every second. The figure is
// the resident set of the process (platform::MemoryUse), which counts the
// browser engine's share that lives in this process too.
class WindowMem : public Window {
    Q_OBJECT
public:
    // The kind the window manager knows it by (WINDOW_MEM).
    static constexpr int TYPE = 1;
    static constexpr int WIDTH = 200;
    static constexpr int BODY_HEIGHT = 50;
    static constexpr int TEXT_FONT_SIZE = 14;
    static constexpr int REFRESH_MS = 1000;

    WindowMem(const QString &sTitolo, int id, QObject *parent = nullptr);
    ~WindowMem() override;

    // Shows the line at once and rewrites it every second until the window
    // leaves the display tree.
    void startMonitoring();
    QString text() const;

    // The line for a number of bytes.
    static QString memoryLine(qint64 bytes);

private:
    void refresh();

    platform::TextField *m_txt;
    QTimer m_timer;
};
