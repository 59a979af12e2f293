#pragma once

#include "platform/host/Host.h"

#include <QSize>

#include <memory>

namespace testsupport {

// A headless host for tests: a stage and a hidden widget of its size that
// native components are parented to.
class OffscreenTestHost : public platform::Host {
public:
    explicit OffscreenTestHost(QSize size = QSize(800, 600));
    ~OffscreenTestHost() override;

    platform::Stage *stage() const override;
    QWidget *nativeParent() const override;
    QImage screenshot() override;

private:
    std::unique_ptr<platform::Stage> m_stage;
    std::unique_ptr<QWidget> m_widget;
};

} // namespace testsupport
