#pragma once

#include <QJsonValue>

namespace platform {
class DisplayContainer;
}

// What the main container shows. The container owns a panel it is given:
// it adds the panel's clip to its panels layer, calls init once, sets
// active as the panel arrives and leaves, calls dispose once when the panel
// leaves, takes the clip out again and then destroys the panel. The panel
// owns its clip (or is it), so destroying the panel destroys the clip.
class IPanel {
public:
    virtual ~IPanel() = default;

    // `data` is a JSON record or null, passed through from showPanel.
    virtual void init(const QJsonValue &data) = 0;
    // Releases everything the panel holds.
    virtual void dispose() = 0;
    // The panel's display container.
    virtual platform::DisplayContainer *clip() = 0;
    // False when the panel starts to leave, true once it has fully arrived.
    virtual void setActive(bool active) = 0;
};
