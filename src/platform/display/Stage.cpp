#include "platform/display/Stage.h"

#include "platform/events/KeyboardEvent.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace platform {

Stage::Stage(QSize fullScreenSize, QObject *parent) : DisplayContainer(parent), m_size(fullScreenSize)
{
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &Stage::tick);
    setFrameRate(m_frameRate);
    startFrames();
}

Stage::~Stage() = default;

void Stage::setFullScreenSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit resized(size);
    invalidate();
}

void Stage::setFrameRate(qreal fps)
{
    if (fps <= 0)
        return;
    m_frameRate = fps;
    m_frames.setInterval(int(std::lround(1000.0 / fps)));
}

void Stage::startFrames()
{
    m_frames.start();
}

void Stage::stopFrames()
{
    m_frames.stop();
}

void Stage::tick()
{
    Event e(ENTER_FRAME);
    dispatchEvent(e);
}

bool Stage::keyDown(int keyCode, uint charCode)
{
    KeyboardEvent e(KeyboardEvent::KEY_DOWN, keyCode, charCode);
    return dispatchEvent(e);
}

bool Stage::keyUp(int keyCode, uint charCode)
{
    KeyboardEvent e(KeyboardEvent::KEY_UP, keyCode, charCode);
    return dispatchEvent(e);
}

QImage Stage::snapshot()
{
    QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter);
    return image;
}

void Stage::invalidate()
{
    if (m_changedPending)
        return;
    m_changedPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_changedPending = false;
        emit changed();
    }, Qt::QueuedConnection);
}

} // namespace platform
