#pragma once

#include "platform/display/DisplayContainer.h"

#include <QSize>
#include <QTimer>

namespace platform {

// The root display surface: its full-screen size in device pixels, its frame
// rate and the frame ticks ("enterFrame", dispatched on the stage). A host
// (desktop window or headless) paints it and feeds it input.
class Stage : public DisplayContainer {
    Q_OBJECT
public:
    static inline const QString ENTER_FRAME = QStringLiteral("enterFrame");
    // The platform's code for the back key.
    static constexpr int BACK_KEY = 16777238;

    explicit Stage(QSize fullScreenSize, QObject *parent = nullptr);
    ~Stage() override;

    Stage *stage() const override { return const_cast<Stage *>(this); }

    int fullScreenWidth() const { return m_size.width(); }
    int fullScreenHeight() const { return m_size.height(); }
    QSize fullScreenSize() const { return m_size; }
    void setFullScreenSize(QSize size);

    qreal frameRate() const { return m_frameRate; }
    void setFrameRate(qreal fps);
    // Frame ticks run from construction; tests may stop them.
    void startFrames();
    void stopFrames();

    // Input from the host. Returns false when a listener prevented the
    // key's default handling.
    bool keyDown(int keyCode, uint charCode = 0);
    bool keyUp(int keyCode, uint charCode = 0);

    // Paints the whole surface into a picture of its full-screen size.
    QImage snapshot();

signals:
    // The picture changed and should be repainted.
    void changed();
    void resized(QSize size);

private:
    void tick();

    void invalidate() override;

    QSize m_size;
    qreal m_frameRate = 25;
    QTimer m_frames;
    bool m_changedPending = false;
};

} // namespace platform
