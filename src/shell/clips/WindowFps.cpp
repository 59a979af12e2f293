/*
 * Shows a frame rate in a small window by counting stage frame ticks. startMonitoring() subscribes
 * to the stage, onFrame() counts and rewrites the text at checkpoints, and removal from the stage
 * unsubscribes.
 */
#include "clips/WindowFps.h"

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <QPointer>

#include <cmath>

WindowFps::WindowFps(const QString &sTitolo, int id, QObject *parent) : Window(sTitolo, id, parent)
{
    setType(TYPE);
    setWidth(WIDTH);
    setHeightUnderTitle(BODY_HEIGHT);
    build();
    m_txt = addBodyText(TEXT_FONT_SIZE);
}

WindowFps::~WindowFps() = default;

void WindowFps::startMonitoring()
{
    platform::Stage *surface = stage();
    // A non-zero m_frameListener means counting already runs; a second subscription would count
    // each tick twice.
    if (!surface || m_frameListener)
        return;
    m_clock.start();
    m_noted = m_clock.elapsed();
    m_frames = 0;
    m_txt->setText(LABEL);
    m_frameListener = surface->addEventListener(platform::Stage::ENTER_FRAME, this, [this](platform::Event &) {
        onFrame();
    });
    // The stage may be destroyed before the removal handler runs, so the handler holds it weakly.
    const QPointer<platform::Stage> guard = surface;
    addEventListener(REMOVED_FROM_STAGE, this, [this, guard](platform::Event &) {
        if (guard)
            guard->removeEventListener(m_frameListener);
        m_frameListener = 0;
    });
}

QString WindowFps::text() const
{
    return m_txt->text();
}

void WindowFps::onFrame()
{
    ++m_frames;
    const qint64 now = m_clock.elapsed();
    if (now - m_noted <= CHECKPOINT_MS)
        return;
    // With 2000 ms the divisor is 2.0: 119 frames give 59.5, shown as 60.
    const auto rate = std::lround(m_frames / (CHECKPOINT_MS / 1000.0));
    m_frames = 0;
    m_noted = now;
    m_txt->setText(rate ? LABEL + QString::number(rate) : LABEL);
}
