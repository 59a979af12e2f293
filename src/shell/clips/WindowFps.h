#pragma once

#include "clips/Window.h"

#include <QElapsedTimer>

// The frame-rate window: "Frame/Second: " and the frames the stage ticked
// in the last checkpoint, per second. It counts every frame tick; once more
// than CHECKPOINT_MS have passed since the last count began, the rate
// becomes the count divided by the checkpoint in seconds, rounded, and the
// count starts again. A rate of 0 (and the first checkpoint) shows the
// label alone.
class WindowFps : public Window {
    Q_OBJECT
public:
    // The kind the window manager knows it by (WINDOW_FPS).
    static constexpr int TYPE = 2;
    static constexpr int WIDTH = 200;
    static constexpr int BODY_HEIGHT = 50;
    static constexpr int TEXT_FONT_SIZE = 14;
    static constexpr int CHECKPOINT_MS = 2000;
    static inline const QString LABEL = QStringLiteral("Frame/Second: ");

    WindowFps(const QString &sTitolo, int id, QObject *parent = nullptr);
    ~WindowFps() override;

    // Starts counting the ticks of the stage the window is on; counting
    // stops when the window leaves the display tree.
    void startMonitoring();
    QString text() const;

private:
    void onFrame();

    platform::TextField *m_txt;
    QElapsedTimer m_clock;
    qint64 m_noted = 0;
    int m_frames = 0;
    quint64 m_frameListener = 0;
};
