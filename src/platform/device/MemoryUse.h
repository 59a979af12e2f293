#pragma once

#include <QtGlobal>

namespace platform {

// The running process's memory figures and the request to give unused
// memory back.
class MemoryUse {
public:
    // The memory in use by this process in bytes: its resident set (pages
    // in physical memory), or 0 when the system does not say.
    static qint64 inUseBytes();
    // Returns the allocator's freed memory to the system where it can.
    static void releaseFreed();
};

} // namespace platform
