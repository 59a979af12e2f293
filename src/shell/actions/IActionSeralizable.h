#pragma once

#include "actions/IAction.h"

// An action that can be written to a JSON text and rebuilt from it, so that
// the outgoing queue can keep it across restarts.
class IActionSeralizable : public virtual IAction {
public:
    virtual QString toJson() const = 0;
    // A text that does not decode leaves the action unchanged.
    virtual void fromJson(const QString &jsonString) = 0;
};
