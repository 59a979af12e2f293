#pragma once

#include "platform/host/Host.h"

#include <QObject>

#include <memory>

namespace platform {

// The host without a window. Native components are children of an
// offscreen widget of the stage's size, shown but never on a screen, so
// that web views lay out and render; screenshot() draws them over the
// stage's painting. Input arrives only through the stage's own calls.
class HeadlessHost : public QObject, public Host {
    Q_OBJECT
public:
    // The stage is not owned and must outlive the host.
    explicit HeadlessHost(Stage *stage, QObject *parent = nullptr);
    ~HeadlessHost() override;

    Stage *stage() const override { return m_stage; }
    QWidget *nativeParent() const override { return m_native.get(); }

private:
    Stage *m_stage;
    std::unique_ptr<QWidget> m_native;
};

} // namespace platform
