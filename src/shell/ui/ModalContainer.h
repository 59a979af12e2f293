#pragma once

#include "platform/display/DisplayContainer.h"

// The layer under a modal dialog: a grey fill that takes every touch,
// dimming what lies below it or, without showClip, invisible.
class ModalContainer : public platform::DisplayContainer {
    Q_OBJECT
public:
    static constexpr quint32 BACKDROP_COLOUR = 0x666666;
    static constexpr qreal DIM_ALPHA = 0.3;

    explicit ModalContainer(QObject *parent = nullptr);

    bool showClip() const { return m_showClip; }
    // Fills (0, 0, width, height) with the grey, at DIM_ALPHA when
    // `showClip`, else fully transparent.
    void Resize(qreal width, qreal height, bool showClip = false);

private:
    bool m_showClip = false;
};
