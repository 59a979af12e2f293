/*
 * Supplies the offscreen parent for native components and keeps its size equal to the stage's.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/display/Stage.h"

#include <QWidget>

namespace platform {

HeadlessHost::HeadlessHost(Stage *stage, QObject *parent)
    : QObject(parent), m_stage(stage), m_native(std::make_unique<QWidget>())
{
    m_native->setAttribute(Qt::WA_DontShowOnScreen);
    m_native->resize(stage->fullScreenSize());
    m_native->show();
    // With the widget as context, the connection ends before m_native could dangle.
    connect(stage, &Stage::resized, m_native.get(), [this](QSize size) { m_native->resize(size); });
}

HeadlessHost::~HeadlessHost() = default;

} // namespace platform

#include "moc_HeadlessHost.cpp"
