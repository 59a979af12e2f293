#pragma once

#include "ui/AppCanvas.h"

namespace testsupport {

// A small application on the legacy frame: a coloured content layer and,
// once started, a dimmed modal dialog whose title comes from the
// configuration ("example.Title"), with the loading panel shown above it.
class ExampleCanvas : public AppCanvas {
public:
    static constexpr quint32 BACKGROUND = 0x2E6DB4;
    static constexpr quint32 DIALOG = 0xFFFFFF;
    static constexpr quint32 SPINNER = 0xF2A900;

    using AppCanvas::AppCanvas;

    bool started() const { return m_started; }

protected:
    void onApplicationStart() override;

private:
    bool m_started = false;
};

} // namespace testsupport
