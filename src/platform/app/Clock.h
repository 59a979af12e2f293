#pragma once

#include <QtGlobal>

namespace platform {

// The millisecond clock of the run: a steady count from the first use in
// the process (the start of the application), unaffected by changes of the
// wall-clock time.
class Clock {
public:
    static qint64 msecs();
};

} // namespace platform
