/*
 * Owns a stage and a top-level widget of the same size and lends out plain pointers to them, valid
 * only while the host lives. screenshot() renders the widget and its children, not what is on the
 * stage.
 */
#include "support/OffscreenTestHost.h"

#include "platform/display/Stage.h"

#include <QWidget>

namespace testsupport {

OffscreenTestHost::OffscreenTestHost(QSize size)
    : m_stage(std::make_unique<platform::Stage>(size)), m_widget(std::make_unique<QWidget>())
{
    m_widget->resize(size);
    m_widget->show();
}

OffscreenTestHost::~OffscreenTestHost() = default;

platform::Stage *OffscreenTestHost::stage() const
{
    return m_stage.get();
}

QWidget *OffscreenTestHost::nativeParent() const
{
    return m_widget.get();
}

QImage OffscreenTestHost::screenshot()
{
    return m_widget->grab().toImage();
}

} // namespace testsupport
