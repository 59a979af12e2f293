#pragma once

#include "wv/WvAbstract.h"

#include <memory>

// Picks the web view host kind for the device, so that the hosts' shared
// base need not know its kinds.
class WvFactory {
public:
    // A WvNative when the native component is supported, else a WvBuiltin,
    // built with `bounds`.
    static std::unique_ptr<WvAbstract> factory(const WvAbstract::Bounds &bounds = {});
};
