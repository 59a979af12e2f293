#pragma once

#include <QString>

// An object that can show itself in the debug console.
class IDebug {
public:
    virtual ~IDebug() = default;

    // Shows the object in a trace window.
    virtual void print() const = 0;
    // The object's text form.
    virtual QString toString() const = 0;
};
